#pragma once
// What the harnesses share: a property check that stops the run with its reason, and plain
// readings of a parsed document to compare the writers against.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <simdjson.h>

#include "lib/json.h"

// A broken property is a finding like a crash: libFuzzer keeps the input that broke it.
#define FUZZ_REQUIRE(condition)                                                                  \
    do {                                                                                         \
        if (!(condition)) {                                                                      \
            std::fprintf(stderr, "property broken: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
            std::abort();                                                                        \
        }                                                                                        \
    } while (false)

namespace halvora::fuzz {

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The owned form of a parsed document, members in their given order.
inline json::Value to_value(simdjson::dom::element element) {
    using simdjson::dom::element_type;
    switch (element.type()) {
        case element_type::ARRAY: {
            json::Array items;
            for (auto item : simdjson::dom::array(element.get_array().value_unsafe())) items.push_back(to_value(item));
            return items;
        }
        case element_type::OBJECT: {
            json::Object members;
            for (auto field : simdjson::dom::object(element.get_object().value_unsafe()))
                members.emplace_back(std::string(field.key), to_value(field.value));
            return members;
        }
        case element_type::STRING: return std::string(element.get_string().value_unsafe());
        case element_type::INT64: return element.get_int64().value_unsafe();
        case element_type::UINT64: return element.get_uint64().value_unsafe();
        case element_type::DOUBLE: return element.get_double().value_unsafe();
        case element_type::BOOL: return element.get_bool().value_unsafe();
        case element_type::NULL_VALUE: return nullptr;
    }
    return nullptr;
}

// Levels of arrays and objects, an empty one included.
inline std::size_t depth_of(simdjson::dom::element element) {
    std::size_t deepest = 0;
    if (auto array = element.get_array(); !array.error()) {
        for (auto item : array.value_unsafe()) deepest = std::max(deepest, depth_of(item));
        return deepest + 1;
    }
    if (auto object = element.get_object(); !object.error()) {
        for (auto field : object.value_unsafe()) deepest = std::max(deepest, depth_of(field.value));
        return deepest + 1;
    }
    return 0;
}

// Every object's members in byte order of their names, at every depth.
inline bool members_sorted(simdjson::dom::element element) {
    if (auto array = element.get_array(); !array.error()) {
        for (auto item : array.value_unsafe())
            if (!members_sorted(item)) return false;
        return true;
    }
    if (auto object = element.get_object(); !object.error()) {
        std::string_view previous;
        bool first = true;
        for (auto field : object.value_unsafe()) {
            if (!first && field.key < previous) return false;
            if (!members_sorted(field.value)) return false;
            previous = field.key;
            first = false;
        }
    }
    return true;
}

inline std::string compact(simdjson::dom::element element, json::MemberOrder order) {
    std::string out;
    json::write_compact(out, element, order);
    return out;
}

}  // namespace halvora::fuzz
