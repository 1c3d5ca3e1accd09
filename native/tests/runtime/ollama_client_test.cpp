// The loopback client against a real HTTP server: every failure reaches its own sentence, and
// what goes on the wire is exactly what Ollama is promised.
#include "runtime/ollama_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "runtime_fixtures.h"
#include "support/platform_expectations.h"

namespace halvora::runtime::testing {
namespace {

using std::chrono::milliseconds;
// Short enough that the 2,000 ms delays and the roughly 4 seconds of trickled body both overrun
// it.
constexpr milliseconds short_limit{300};

// Fills with spaces up to exactly `size` bytes; trailing spaces keep the JSON valid, so only the
// length is under test. `size` must be at least json.size().
std::string padded_to(std::string json, std::size_t size) {
    json.append(size - json.size(), ' ');
    return json;
}

// Serves `answer` to every request and returns "ok" or the client's failure sentence, so each case
// reads as one string comparison.
std::string list_outcome(const HttpResponse& answer, milliseconds limit = milliseconds(1'000)) {
    LoopbackServer server([&](const HttpRequest&) { return answer; });
    auto models = list_local_models(server.base_address(), limit);
    return models ? "ok" : models.message();
}

// Sends the body in chunked framing with no announced length, so the client's size cap must hold
// while reading rather than from a header.
HttpResponse chunked(std::string body, std::size_t chunk_size) {
    HttpResponse response = HttpResponse::json(std::move(body));
    response.chunk_size = chunk_size;
    return response;
}

HttpResponse delayed(HttpResponse response, milliseconds delay) {
    response.delay = delay;
    return response;
}

HttpResponse trickled(HttpResponse response, milliseconds pause) {
    response.trickle = pause;
    return response;
}

// Closes the connection with the last `bytes` of the body as framed still unsent.
HttpResponse cut_short(HttpResponse response, std::size_t bytes) {
    response.cut_short_by = bytes;
    return response;
}

// Accepts the connection but never replies, so only the call's overall limit can end the wait.
HttpResponse silent() {
    HttpResponse response;
    response.never_answer = true;
    return response;
}

// A 302 with only a Location header, used to check that the client never follows it.
HttpResponse redirect_to(const std::string& location) {
    HttpResponse response;
    response.status = 302;
    response.headers = {{"Location", location}};
    return response;
}

// The smallest well-formed list, the base that padding and framing cases are built on.
const std::string one_model = R"({"models":[{"name":"gemma3:4b","size":1}]})";

// Unknown members of any type, including null, nested objects and arrays, are skipped. Size may be
// as large as UINT64_MAX or as small as 0. Entries keep the server's order, and filtering unusable
// ones is left to selection.
TEST(ModelList, ReadsEveryEntryInOrderIgnoringOtherMembers) {
    LoopbackServer server([](const HttpRequest&) {
        return HttpResponse::json(R"({"models":[
            {"name":"gemma3:4b","model":"gemma3:4b","size":3338801804,"details":{"family":"gemma3"},
             "digest":null,"modified_at":"2025-05-01T10:00:00Z","tags":[1,2.5,true]},
            {"size":18446744073709551615,"name":"local-lioro-deep:latest"},
            {"name":"tiny","size":0}],
          "next":"ignored"})");
    });
    auto models = list_local_models(server.base_address(), milliseconds(1'000));
    ASSERT_TRUE(models) << models.message();
    EXPECT_THAT(*models, ::testing::ElementsAre(OllamaModel{"gemma3:4b", 3338801804u},
                                                OllamaModel{"local-lioro-deep:latest", UINT64_MAX},
                                                OllamaModel{"tiny", 0}));
    // Exactly one GET to /api/tags, so the client neither retries nor probes other paths.
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/api/tags");
}

TEST(ModelList, EmptyListIsNotAFailure) {
    LoopbackServer server([](const HttpRequest&) { return HttpResponse::json(R"({"models":[]})"); });
    auto models = list_local_models(server.base_address(), milliseconds(1'000));
    ASSERT_TRUE(models);
    EXPECT_TRUE(models->empty());
}

// A body of exactly model_list_body_cap bytes passes both with and without a length; one byte more
// fails in the unreadable cases below.
TEST(ModelList, ChunkedBodyWithinTheCapIsRead) {
    std::string body = padded_to(one_model, model_list_body_cap);
    EXPECT_EQ(list_outcome(chunked(body, 4'000)), "ok");
    EXPECT_EQ(list_outcome(HttpResponse::json(body)), "ok");
}

// Every HTTP error status, overrun limit, stalled reply or truncated body reads as
// ollama_unreachable, never as an unreadable list.
TEST(ModelList, RequestFailuresReadAsUnreachable) {
    const std::string unreachable(ollama_unreachable);
    EXPECT_EQ(list_outcome(HttpResponse::json(one_model, 404)), unreachable);
    EXPECT_EQ(list_outcome(HttpResponse::json(one_model, 500)), unreachable);
    EXPECT_EQ(list_outcome(HttpResponse::json(one_model, 400)), unreachable);
    EXPECT_EQ(list_outcome(delayed(HttpResponse::json(one_model), milliseconds(2'000)), short_limit),
              unreachable);
    EXPECT_EQ(list_outcome(silent(), short_limit), unreachable);
    // Each byte arrives well within any per-read limit, the whole body long after the call's.
    const auto trickling_list = trickled(HttpResponse::json(padded_to(one_model, 200)), milliseconds(20));
    EXPECT_EQ(list_outcome(trickling_list, short_limit), unreachable);
    // What did arrive is a whole list; the connection closed short of the announced length.
    EXPECT_EQ(list_outcome(cut_short(HttpResponse::json(padded_to(one_model, one_model.size() + 20)), 10)),
              unreachable);
    // An error page larger than the cap is still a failed request, not an unreadable list.
    EXPECT_EQ(list_outcome(HttpResponse::json(std::string(model_list_body_cap + 10, 'x'), 500)),
              unreachable);

    // A refused connection gives the same sentence as a failed request.
    ClosedPort closed;
    auto models = list_local_models(closed.base_address(), milliseconds(1'000));
    ASSERT_FALSE(models);
    EXPECT_EQ(models.message(), unreachable);
}

// On Windows the client sees no chunk framing, so the cut this test needs cannot be told from the
// end.
TEST(ModelList, ChunkedBodyWithoutItsLastChunkIsAFailedRequest) {
    // WinHTTP hides the chunk framing from its caller, and Wine's WinHTTP ends such a body as if
    // it were whole, so the client has nothing to tell the cut from the end by.
    if (halvora::testing::this_platform.windows)
        GTEST_SKIP() << "Wine's WinHTTP takes a chunked body without its last chunk as complete";
    // Every data chunk, a whole list, but the connection closes before the chunk of size 0.
    EXPECT_EQ(list_outcome(cut_short(chunked(one_model, 16), 5)), ollama_unreachable);
}

// The parser wants a top-level object with "models" exactly once, each entry an object with one
// string name and one size. The size must be a plain non-negative integer that fits in 64 bits,
// with no fraction or exponent. Nothing but whitespace may follow, and the body must be within the
// cap.
TEST(ModelList, UnreadableBodiesReadAsUnreadableList) {
    const std::string unreadable(model_list_unreadable);
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"not JSON", "models: gemma3"},
        {"empty body", ""},
        {"an array at the top", R"([{"name":"gemma3:4b","size":1}])"},
        {"no models", R"({"tags":[]})"},
        {"models twice", R"({"models":[],"models":[]})"},
        {"models not a list", R"({"models":{"name":"gemma3:4b","size":1}})"},
        {"entry not an object", R"({"models":["gemma3:4b"]})"},
        {"missing size", R"({"models":[{"name":"a","size":1},{"name":"b"}]})"},
        {"negative size", R"({"models":[{"name":"a","size":-1}]})"},
        {"fractional size", R"({"models":[{"name":"a","size":1.5}]})"},
        {"size written with an exponent", R"({"models":[{"name":"a","size":1e3}]})"},
        {"size as text", R"({"models":[{"name":"a","size":"1"}]})"},
        {"size past 64 bits", R"({"models":[{"name":"a","size":18446744073709551616}]})"},
        {"missing name", R"({"models":[{"size":1}]})"},
        {"name not a string", R"({"models":[{"name":7,"size":1}]})"},
        {"name twice", R"({"models":[{"name":"a","name":"a","size":1}]})"},
        {"size twice", R"({"models":[{"name":"a","size":1,"size":1}]})"},
        {"trailing text", one_model + " {}"},
        {"one byte over the cap", padded_to(one_model, model_list_body_cap + 1)},
    };
    for (const auto& [label, body] : cases) {
        EXPECT_EQ(list_outcome(HttpResponse::json(body)), unreadable) << label;
    }
    // 400,000 bytes in 16,384-byte chunks has no length to check up front, so the cap must be
    // enforced as chunks arrive.
    EXPECT_EQ(list_outcome(chunked(padded_to(one_model, 400'000), 16'384)), unreadable)
        << "oversized chunked body";
}

// Neither an absolute redirect to another server nor a relative one is followed. The 302 reads as
// an unreadable list, with one request made and no connection to `elsewhere`.
TEST(ModelList, RedirectIsNotFollowed) {
    LoopbackServer elsewhere([](const HttpRequest&) { return HttpResponse::json(one_model); });
    LoopbackServer server([&](const HttpRequest& request) {
        if (request.target == "/moved") return HttpResponse::json(one_model);
        return redirect_to(request.target == "/api/tags" ? elsewhere.base_address() + "/api/tags"
                                                          : "/moved");
    });
    auto models = list_local_models(server.base_address(), milliseconds(1'000));
    ASSERT_FALSE(models);
    EXPECT_EQ(models.message(), model_list_unreadable);
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(elsewhere.connection_count(), 0u);
}

// The exact head of the generate body: members in alphabetical order, two-space indentation and
// the fixed sampling options.
constexpr std::string_view expected_body_head = R"({
  "keep_alive": "10m",
  "model": "gemma3:4b",
  "options": {
    "num_predict": 640,
    "temperature": 0.72,
    "top_p": 0.9
  },
)";

// In the prompt, quotes, backslashes, newlines and tabs are escaped while non-ASCII characters go
// through as raw UTF-8 bytes. The reply, including its leading spaces and newline, is returned
// without trimming.
TEST(GenerateReply, SendsTheIndentedBodyByteForByte) {
    LoopbackServer server([](const HttpRequest&) {
        return HttpResponse::json(R"({"model":"gemma3:4b","response":"  Hi there.\n","done":true})");
    });
    const std::string prompt = "She said \"stay\"\nand I did \\ caf\u00e9 \u2014 \U0001F319\t.";
    auto reply = generate_reply(server.base_address(), milliseconds(1'000), "gemma3:4b",
                                "Be kind.", prompt);
    ASSERT_TRUE(reply) << reply.message();
    EXPECT_EQ(*reply, "  Hi there.\n") << "the reply comes back untouched";

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const HttpRequest& request = requests[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/api/generate");
    EXPECT_EQ(request.header("Content-Type"), "application/json; charset=utf-8");
    // The request carries no Expect header and asks for no compression.
    EXPECT_FALSE(request.has_header("Expect"));
    EXPECT_FALSE(request.has_header("Accept-Encoding"));
    EXPECT_EQ(request.body, std::string(expected_body_head) +
                                "  \"prompt\": \"She said \\\"stay\\\"\\nand I did \\\\ caf\u00e9 "
                                "\u2014 \U0001F319\\t.\",\n"
                                "  \"stream\": false,\n"
                                "  \"system\": \"Be kind.\",\n"
                                "  \"think\": false\n"
                                "}");
}

// A 1.2 MB prompt within an 800 ms limit succeeds only if the body is sent at once instead of
// waiting for a 100 Continue that this server never sends.
TEST(GenerateReply, LargeBodyIsSentWithoutWaitingForContinue) {
    LoopbackServer server([](const HttpRequest&) { return HttpResponse::json(R"({"response":"ok"})"); });
    const std::string prompt(1'200'000, 'a');  // past the size where libcurl would ask to continue
    auto reply = generate_reply(server.base_address(), milliseconds(800), "m", "s", prompt);
    ASSERT_TRUE(reply) << reply.message();
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_FALSE(requests[0].has_header("Expect"));
    EXPECT_NE(requests[0].body.find(prompt), std::string::npos);
}

// Prefixes a successful reply with "ok: " so it cannot be mistaken for a failure sentence.
std::string reply_outcome(const HttpResponse& answer, milliseconds limit = milliseconds(1'000)) {
    LoopbackServer server([&](const HttpRequest&) { return answer; });
    auto reply = generate_reply(server.base_address(), limit, "gemma3:4b", "s", "p");
    return reply ? "ok: " + *reply : reply.message();
}

// Transport failures, error statuses and timeouts give reply_unfinished. A redirect, a missing,
// null or duplicated "response", non-JSON, or a space-padded 70,000-byte body, whether chunked or
// not, gives reply_unreadable.
TEST(GenerateReply, EachFailureGivesItsSentence) {
    const std::string unfinished(reply_unfinished);
    const std::string unreadable(reply_unreadable);
    const std::string good = R"({"response":"fine"})";
    EXPECT_EQ(reply_outcome(chunked(good, 3)), "ok: fine");
    EXPECT_EQ(reply_outcome(HttpResponse::json(padded_to(good, reply_body_cap))), "ok: fine");

    EXPECT_EQ(reply_outcome(HttpResponse::json(good, 500)), unfinished);
    EXPECT_EQ(reply_outcome(HttpResponse::json(good, 404)), unfinished);
    EXPECT_EQ(reply_outcome(delayed(HttpResponse::json(good), milliseconds(2'000)), short_limit),
              unfinished);
    EXPECT_EQ(reply_outcome(silent(), short_limit), unfinished);
    const auto trickling_reply = trickled(HttpResponse::json(padded_to(good, 200)), milliseconds(20));
    EXPECT_EQ(reply_outcome(trickling_reply, short_limit), unfinished);
    EXPECT_EQ(reply_outcome(redirect_to("/elsewhere")), unreadable);

    EXPECT_EQ(reply_outcome(HttpResponse::json(R"({"done":true})")), unreadable);
    EXPECT_EQ(reply_outcome(HttpResponse::json(R"({"response":null})")), unreadable);
    EXPECT_EQ(reply_outcome(HttpResponse::json(R"({"response":"a","response":"b"})")), unreadable);
    EXPECT_EQ(reply_outcome(HttpResponse::json("<html>busy</html>")), unreadable);
    EXPECT_EQ(reply_outcome(HttpResponse::json(padded_to(good, 70'000))), unreadable);
    EXPECT_EQ(reply_outcome(chunked(padded_to(good, 70'000), 1'000)), unreadable);

    // A refused connection counts as unfinished, not unreadable.
    ClosedPort closed;
    auto reply = generate_reply(closed.base_address(), milliseconds(1'000), "m", "s", "p");
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.message(), unfinished);
}

// The no_proxy variables are cleared first, so a pass cannot come from a loopback exemption
// instead of the client ignoring proxies.
TEST(LoopbackClient, IgnoresProxiesFromTheEnvironment) {
    LoopbackServer proxy([](const HttpRequest&) { return HttpResponse::json(R"({"models":[]})"); });
    ScopedEnv no_proxy("no_proxy", std::nullopt);
    ScopedEnv no_proxy_upper("NO_PROXY", std::nullopt);
    ScopedEnv no_http_proxy("http_proxy", std::nullopt);
    ScopedEnv no_all_proxy("all_proxy", std::nullopt);
    ScopedEnv no_all_proxy_upper("ALL_PROXY", std::nullopt);
    // One variable at a time: libcurl prefers http_proxy, so with both set ALL_PROXY would
    // never be consulted and a leak through it would go unseen.
    for (const char* variable : {"http_proxy", "ALL_PROXY"}) {
        // A fresh server each round, so the count of two requests covers only this variable's list
        // and generate calls.
        FakeOllama ollama;
        ScopedEnv proxied(variable, proxy.base_address());
        auto models = list_local_models(ollama.server.base_address(), milliseconds(1'000));
        ASSERT_TRUE(models) << variable << ": " << models.message();
        EXPECT_EQ(models->size(), 1u) << variable;
        auto reply = generate_reply(ollama.server.base_address(), milliseconds(1'000), "gemma3:4b", "s", "p");
        ASSERT_TRUE(reply) << variable << ": " << reply.message();
        EXPECT_EQ(ollama.server.requests().size(), 2u) << variable;
    }
    // The proxy must see no connection at all across both rounds.
    EXPECT_EQ(proxy.connection_count(), 0u);
}

}  // namespace
}  // namespace halvora::runtime::testing
