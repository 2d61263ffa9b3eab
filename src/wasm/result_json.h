// The structured result as JSON, as the page reads it.
#pragma once

#include <nlohmann/json.hpp>

#include "result.h"

nlohmann::json ResultJson(const CheckResult& result);
