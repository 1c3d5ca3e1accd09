#include "file_chooser.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtk/gtk.h>

#include "gobject_ptr.h"
#include "shell_core/folder_walk.h"

namespace halvora::shell {
namespace {

// The page has no other way to tell the engine that an input wants a folder: webkitdirectory
// never reaches the request, the accept list does.
constexpr std::string_view folder_media_type = "inode/directory";

struct Wanted {
    bool folder = false;
    bool only_images = true;  // nothing but folders and image types accepted
};

Wanted wanted_by(WebKitFileChooserRequest* request) {
    Wanted wanted;
    const gchar* const* types = webkit_file_chooser_request_get_mime_types(request);
    for (; types != nullptr && *types != nullptr; ++types) {
        const std::string_view type = *types;
        if (type == folder_media_type) wanted.folder = true;
        else if (!type.starts_with("image/")) wanted.only_images = false;
    }
    return wanted;
}

using FileList = std::vector<std::string>;
using GCharPtr = std::unique_ptr<char, ReleaseWith<g_free>>;

struct Walk {
    std::string folder;
    // Pictures are handed as stand-ins: the page reads only their names, types and times, and
    // the web process's sandbox would show it every real file's time as "now". Their pixels
    // never enter the web process at all. Other folders (an unzipped export) are read whole, so
    // they get the real files.
    std::shared_ptr<StandInFolder> stand_ins;
};

// A large folder takes a while to walk; the window stays responsive meanwhile.
void walk_in_thread(GTask* task, gpointer, gpointer data, GCancellable*) {
    const auto* walk = static_cast<const Walk*>(data);
    FileList files = list_folder_files(walk->folder);
    if (walk->stand_ins) files = walk->stand_ins->stand_in(walk->folder, files);
    g_task_return_pointer(task, new FileList(std::move(files)),
                          [](gpointer list) { delete static_cast<FileList*>(list); });
}

void hand_files_to_page(GObject*, GAsyncResult* result, gpointer data) {
    const auto request = take_ref(static_cast<WebKitFileChooserRequest*>(data));
    const std::unique_ptr<FileList> files(
        static_cast<FileList*>(g_task_propagate_pointer(G_TASK(result), nullptr)));
    std::vector<const char*> paths;
    paths.reserve(files->size() + 1);
    for (const std::string& file : *files) paths.push_back(file.c_str());
    paths.push_back(nullptr);
    webkit_file_chooser_request_select_files(request.get(), paths.data());
}

void walk_chosen_folder(WebKitFileChooserRequest* request, Walk walk) {
    const auto task = take_ref(g_task_new(nullptr, nullptr, hand_files_to_page, g_object_ref(request)));
    g_task_set_task_data(task.get(), new Walk(std::move(walk)), [](gpointer data) { delete static_cast<Walk*>(data); });
    g_task_run_in_thread(task.get(), walk_in_thread);
}

struct FolderChoice {
    GObjectPtr<WebKitFileChooserRequest> request;
    std::shared_ptr<StandInFolder> stand_ins;
};

// None when the person cancelled.
void answer_with_folder(const FolderChoice& choice, GFile* folder) {
    // A folder with no local path (a remote location) has no files the engine could read.
    const GCharPtr path(folder ? g_file_get_path(folder) : nullptr);
    if (path) return walk_chosen_folder(choice.request.get(), Walk{path.get(), choice.stand_ins});
    webkit_file_chooser_request_cancel(choice.request.get());
}

constexpr const char* folder_chooser_title = "Choose a folder";
constexpr const char* folder_chooser_accept = "_Select";

#if GTK_CHECK_VERSION(4, 10, 0)
// GtkFileDialog, which replaced the chooser below in GTK 4.10: the portal's chooser where there is
// one, GTK's own elsewhere.
void on_folder_chosen(GObject* dialog, GAsyncResult* result, gpointer data) {
    const std::unique_ptr<FolderChoice> choice(static_cast<FolderChoice*>(data));
    const auto folder = take_ref(gtk_file_dialog_select_folder_finish(GTK_FILE_DIALOG(dialog), result, nullptr));
    answer_with_folder(*choice, folder.get());
}

void choose_folder(WebKitWebView* view, WebKitFileChooserRequest* request, std::shared_ptr<StandInFolder> stand_ins) {
    auto* window = GTK_WINDOW(gtk_widget_get_root(GTK_WIDGET(view)));
    const auto dialog = take_ref(gtk_file_dialog_new());
    gtk_file_dialog_set_title(dialog.get(), folder_chooser_title);
    gtk_file_dialog_set_accept_label(dialog.get(), folder_chooser_accept);
    gtk_file_dialog_set_modal(dialog.get(), TRUE);
    // The dialog keeps itself alive until it has answered.
    gtk_file_dialog_select_folder(dialog.get(), window, nullptr, on_folder_chosen,
                                  new FolderChoice{add_ref(request), std::move(stand_ins)});
}
#else
struct NativeFolderChoice {
    FolderChoice choice;
    GObjectPtr<GtkFileChooserNative> dialog;
};

void on_folder_response(GtkNativeDialog*, int response, gpointer data) {
    const std::unique_ptr<NativeFolderChoice> native(static_cast<NativeFolderChoice*>(data));
    const auto folder = take_ref(response == GTK_RESPONSE_ACCEPT
                                     ? gtk_file_chooser_get_file(GTK_FILE_CHOOSER(native->dialog.get()))
                                     : nullptr);
    answer_with_folder(native->choice, folder.get());
}

void choose_folder(WebKitWebView* view, WebKitFileChooserRequest* request, std::shared_ptr<StandInFolder> stand_ins) {
    auto* window = GTK_WINDOW(gtk_widget_get_root(GTK_WIDGET(view)));
    auto native = std::make_unique<NativeFolderChoice>(NativeFolderChoice{
        {add_ref(request), std::move(stand_ins)},
        take_ref(gtk_file_chooser_native_new(folder_chooser_title, window, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER,
                                             folder_chooser_accept, "_Cancel"))});
    GtkNativeDialog* dialog = GTK_NATIVE_DIALOG(native->dialog.get());
    gtk_native_dialog_set_modal(dialog, TRUE);
    g_signal_connect(dialog, "response", G_CALLBACK(on_folder_response), native.release());
    gtk_native_dialog_show(dialog);
}
#endif

gboolean on_run_file_chooser(WebKitWebView* view, WebKitFileChooserRequest* request, gpointer data) {
    const Wanted wanted = wanted_by(request);
    if (!wanted.folder) return FALSE;
    const auto& stand_ins = *static_cast<std::shared_ptr<StandInFolder>*>(data);
    choose_folder(view, request, wanted.only_images ? stand_ins : nullptr);
    return TRUE;
}

}  // namespace

std::shared_ptr<StandInFolder> prepare_stand_ins(WebKitWebContext* context) {
    std::optional<StandInFolder> folder = StandInFolder::create(g_get_user_runtime_dir());
    if (!folder) return nullptr;
    auto stand_ins = std::make_shared<StandInFolder>(std::move(*folder));
    webkit_web_context_add_path_to_sandbox(context, stand_ins->path().c_str(), TRUE);
    return stand_ins;
}

void answer_file_choosers(WebKitWebView* view, std::shared_ptr<StandInFolder> stand_ins) {
    g_signal_connect_data(view, "run-file-chooser", G_CALLBACK(on_run_file_chooser),
                          new std::shared_ptr<StandInFolder>(std::move(stand_ins)),
                          [](gpointer data, GClosure*) { delete static_cast<std::shared_ptr<StandInFolder>*>(data); },
                          GConnectFlags{});
}

}  // namespace halvora::shell
