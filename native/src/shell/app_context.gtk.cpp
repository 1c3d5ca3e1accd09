#include "app_context.h"

#include <pthread.h>

#include <cstring>
#include <exception>
#include <optional>
#include <string>

#ifdef HALVORA_HAS_ICON
extern "C" void halvora_icons_register_resource(void);
extern "C" GResource* halvora_icons_get_resource(void);
#endif

namespace halvora::shell {
namespace {

constexpr std::size_t context_stack_bytes = 8 * 1024 * 1024;

struct ContextJob {
    std::optional<AppContext> context;
    bool faulted = false;
};

AppContext make_context() {
    AppContext context;
    context.assets = &assets::embedded_table();
#ifdef HALVORA_HAS_ICON
    // The compiled-in resource exists only once registered; registering it is thread-safe.
    halvora_icons_register_resource();
    context.icons = halvora_icons_get_resource();
#endif
    return context;
}

void* run_context_job(void* data) {
    pthread_setname_np(pthread_self(), "app-context");
    auto* job = static_cast<ContextJob*>(data);
    try {
        job->context = make_context();
    } catch (...) {
        // A fault must not cross the thread: it is reported after the join instead.
        job->faulted = true;
    }
    return nullptr;
}

}  // namespace

Result<AppContext> build_app_context() {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    int error = pthread_attr_setstacksize(&attributes, context_stack_bytes);
    ContextJob job;
    pthread_t thread{};
    if (error == 0) error = pthread_create(&thread, &attributes, run_context_job, &job);
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        return fail(std::string("unable to create thread with 8MiB stack: ") + std::strerror(error));
    }
    pthread_join(thread, nullptr);
    if (job.faulted || !job.context) {
        return fail("the generated application context failed during creation");
    }
    return *job.context;
}

}  // namespace halvora::shell
