// The JSON form as an object, for a front end that adds to it before it is
// written out (the page adds the editor's offsets to every place); JsonLine
// (cli/forms.h) writes it as the command line prints it.
#pragma once

#include <functional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "result.h"

// ordered_json keeps the keys in the order written, which reads better.
using JsonObject = nlohmann::ordered_json;

// Adds fields to the object of one place of the form, given that place.
using PlaceFields = std::function<void(JsonObject& place, const Span& span)>;

// The JSON form's object of `result` for `file`. `extra`, where given, adds
// to the object of every place that the result has: each finding's own, and
// each hint's related place and fix.
JsonObject JsonForm(const CheckResult& result, std::string_view file,
                    const PlaceFields& extra = nullptr);
