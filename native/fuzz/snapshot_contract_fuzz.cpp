// The snapshot contract on any document. The vault checks a snapshot as the page sends it and
// again as it reads back its stored form (compact, members by name): both must get the same
// verdict, the same sentence included, or a stored vault could stop loading.
#include <cstdint>

#include "fuzz_support.h"
#include "vault/snapshot_contract.h"

using namespace halvora;

namespace {

simdjson::dom::parser sent_reader;
simdjson::dom::parser stored_reader;

std::string verdict(const Status& status) { return status ? std::string("kept") : status.message(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto sent = json::parse(sent_reader, fuzz::as_text(data, size));
    if (!sent) return 0;
    const std::string as_sent = verdict(vault::validate_snapshot(*sent));
    FUZZ_REQUIRE(!as_sent.empty());

    auto stored = json::parse(stored_reader, fuzz::compact(*sent, json::MemberOrder::by_name));
    FUZZ_REQUIRE(stored);
    FUZZ_REQUIRE(verdict(vault::validate_snapshot(*stored)) == as_sent);
    return 0;
}
