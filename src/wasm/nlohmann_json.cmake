# nlohmann-json for the WebAssembly build. The header-only library is the
# host's (Debian's nlohmann-json3-dev), but the host's include folder as a
# whole must not mix with the WebAssembly system headers, so its one folder
# is reached through a link of its own, as the target the other builds get
# from the package's CMake files.
find_path(PARSER_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT PARSER_JSON_INCLUDE)
  message(FATAL_ERROR "nlohmann/json.hpp not found: install nlohmann-json3-dev")
endif()
set(PARSER_JSON_LINKS ${CMAKE_BINARY_DIR}/json-include)
file(MAKE_DIRECTORY ${PARSER_JSON_LINKS})
file(CREATE_LINK ${PARSER_JSON_INCLUDE}/nlohmann ${PARSER_JSON_LINKS}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${PARSER_JSON_LINKS})
