// The JSON reader and both writers on any bytes: the reader accepts exactly the valid documents
// of at most 127 levels; what it accepts, the compact writer writes as text that reads back to
// itself, members sorted at every depth when asked; the owned-value writers and the indented
// form agree with it; the private parser reads as the plain one does.
#include <cstdint>

#include "fuzz_support.h"

using namespace halvora;
using fuzz::compact;
using json::MemberOrder;

namespace {

// Reused across runs, as the app reuses its parsers: the depth limit must not drift.
simdjson::dom::parser reader;
simdjson::dom::parser rereader;
// Far looser than the limit, to tell "too deep" from "not JSON" on its own.
simdjson::dom::parser reference;
json::PrivateParser private_reader;

void check_writers(simdjson::dom::element document) {
    const std::string given = compact(document, MemberOrder::as_given);
    const std::string sorted = compact(document, MemberOrder::by_name);

    auto again = json::parse(rereader, given);
    FUZZ_REQUIRE(again);
    FUZZ_REQUIRE(compact(*again, MemberOrder::as_given) == given);
    FUZZ_REQUIRE(compact(*again, MemberOrder::by_name) == sorted);
    FUZZ_REQUIRE(fuzz::depth_of(*again) == fuzz::depth_of(document));

    auto sorted_again = json::parse(rereader, sorted);
    FUZZ_REQUIRE(sorted_again);
    FUZZ_REQUIRE(fuzz::members_sorted(*sorted_again));
    FUZZ_REQUIRE(compact(*sorted_again, MemberOrder::by_name) == sorted);

    const json::Value owned = fuzz::to_value(document);
    std::string owned_given, owned_sorted;
    json::write_compact(owned_given, owned, MemberOrder::as_given);
    json::write_compact(owned_sorted, owned, MemberOrder::by_name);
    FUZZ_REQUIRE(owned_given == given);
    FUZZ_REQUIRE(owned_sorted == sorted);

    auto indented = json::parse(rereader, json::write_indented(owned));
    FUZZ_REQUIRE(indented);
    FUZZ_REQUIRE(compact(*indented, MemberOrder::as_given) == sorted);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return reference.allocate(simdjson::dom::MINIMAL_DOCUMENT_CAPACITY, 100'000) == simdjson::SUCCESS ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::as_text(data, size);
    auto expected = reference.parse(text.data(), text.size());
    const bool acceptable = !expected.error() && fuzz::depth_of(expected.value_unsafe()) <= json::max_depth;

    auto parsed = json::parse(reader, text);
    FUZZ_REQUIRE(parsed.ok() == acceptable);

    auto privately = private_reader.parse(text);
    FUZZ_REQUIRE(privately.ok() == acceptable);
    if (acceptable) {
        FUZZ_REQUIRE(compact(*privately, MemberOrder::as_given) == compact(*parsed, MemberOrder::as_given));
        check_writers(*parsed);
    }
    private_reader.wipe();

    // In place, from a buffer with room for the parser's padding, as the vault's load reads.
    std::string padded;
    padded.reserve(text.size() + simdjson::SIMDJSON_PADDING);
    padded.assign(text);
    auto in_place = private_reader.parse_in_place(padded);
    FUZZ_REQUIRE(in_place.ok() == acceptable);
    if (acceptable) FUZZ_REQUIRE(compact(*in_place, MemberOrder::as_given) == compact(*parsed, MemberOrder::as_given));
    private_reader.wipe();
    return 0;
}
