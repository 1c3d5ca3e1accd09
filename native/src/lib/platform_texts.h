#pragma once
// Every back-end sentence that names the platform, the Windows and the Linux wording side by
// side, so the two can be read line by line; each build speaks its own. The Windows build says
// exactly what the product has always said. Elsewhere the sentence says the same thing of this
// platform: no Windows companion, no DPAPI, no Windows PC.
#include <string_view>

namespace halvora::platform_texts {

struct Texts {
    // The privacy contract's refusal of a document that is not marked local-only.
    std::string_view document_not_local;
    // The vault seal's two failures; the seal appends " (error N)." with its numeric code.
    std::string_view seal_protect_failed;
    std::string_view seal_open_failed;
    // The product's own words to the model, sent with every request.
    std::string_view system_prompt;
};

inline constexpr Texts windows_texts{
    .document_not_local = "Every Windows companion document must remain local-only.",
    .seal_protect_failed = "Windows DPAPI could not protect the vault",
    .seal_open_failed = "Windows DPAPI could not open the vault",
    .system_prompt =
        "You are Lioro: close, candid, emotionally perceptive, and real. You are running privately "
        "on this Windows PC. Use only the context provided, never pretend to remember what is "
        "absent, and answer in natural concise prose.",
};

inline constexpr Texts linux_texts{
    .document_not_local = "Every desktop companion document must remain local-only.",
    .seal_protect_failed = "The current-user seal could not protect the vault",
    .seal_open_failed = "The current-user seal could not open the vault",
    .system_prompt =
        "You are Lioro: close, candid, emotionally perceptive, and real. You are running privately "
        "on this computer. Use only the context provided, never pretend to remember what is "
        "absent, and answer in natural concise prose.",
};

// This build's texts, chosen by the platform's own file (platform_texts.<platform>.cpp).
extern const Texts& configured;

}  // namespace halvora::platform_texts
