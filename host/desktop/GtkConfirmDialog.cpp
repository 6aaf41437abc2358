#include "host/desktop/GtkConfirmDialog.h"

#include <gtk/gtk.h>
#include <unistd.h>

#include <climits>

#include "host/ILog.h"
#include "host/StringUtil.h"
#include "host/desktop/GtkDialogThread.h"

namespace rivez {

namespace {

std::string utf8(const std::wstring& text) { return StringUtil::wcsToUtf8(text); }

const std::string kRightToLeftMark = "\u200F";

// Button labels are mnemonic texts: an underscore must stay an underscore.
std::string buttonLabel(const std::wstring& text) {
  return StringUtil::replaceAll(utf8(text), "_", "__");
}

// What the window's "response" handler reaches the dialog through: weakly, so that an open
// window never keeps a dropped dialog object alive.
struct ResponseTarget {
  std::weak_ptr<ConfirmDialogBase> dialog;
};

void freeTarget(gpointer target, GClosure*) { delete static_cast<ResponseTarget*>(target); }

// Right-to-left: both texts aligned right, and not selectable (a selectable label would take
// the focus and show its text selected). The labels are right-to-left widgets whose text starts
// at the right; a right-to-left mark opens every paragraph, so that one of Latin letters only
// (the product name of the headline) starts at the right too.
void alignTextsRight(GtkWidget* window) {
  GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(window));
  GList* children = gtk_container_get_children(GTK_CONTAINER(area));
  for (GList* child = children; child != nullptr; child = child->next) {
    if (!GTK_IS_LABEL(child->data)) continue;
    GtkLabel* label = GTK_LABEL(child->data);
    const std::string marked = kRightToLeftMark + StringUtil::replaceAll(gtk_label_get_text(label), "\n",
                                                                           "\n" + kRightToLeftMark);
    gtk_label_set_text(label, marked.c_str());
    gtk_widget_set_direction(GTK_WIDGET(label), GTK_TEXT_DIR_RTL);
    gtk_label_set_justify(label, GTK_JUSTIFY_LEFT);  // the start of the line: its right
    gtk_label_set_xalign(label, 1.0f);
    gtk_widget_set_halign(GTK_WIDGET(label), GTK_ALIGN_END);
    gtk_label_set_selectable(label, FALSE);
  }
  g_list_free(children);
}

}  // namespace

GtkConfirmDialog::GtkConfirmDialog(std::shared_ptr<GtkDialogThread> thread,
                                   std::shared_ptr<IConsentDecider> fallback)
    : thread_(std::move(thread)), fallback_(std::move(fallback)) {}

GtkConfirmDialog::~GtkConfirmDialog() {
  if (window_ == nullptr) return;
  // Dropped while on screen without an end: the window goes, without an answer.
  auto destroy = [window = window_] { gtk_widget_destroy(window); };
  if (thread_->isCurrent())
    destroy();
  else
    thread_->post(destroy);
}

std::string GtkConfirmDialog::iconPath() {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "";
  const std::string executable(path, static_cast<size_t>(n));
  const size_t slash = executable.rfind('/');
  if (slash == std::string::npos) return "";
  return executable.substr(0, slash) + "/audio-and-camera-icon.png";
}

void GtkConfirmDialog::post(std::function<void()> task) { thread_->post(std::move(task)); }

bool GtkConfirmDialog::onDialogThread() const { return thread_->isCurrent(); }

void GtkConfirmDialog::present(const ConfirmLoadParams& params) {
  if (!thread_->hasDisplay()) {
    say(log(), "No display for the consent dialog: the consent setting answers it");
    answerFrom(fallback_.get(), params);
    return;
  }
  const std::string title = utf8(params.title);
  // Texts go in as plain text (never markup, never a format): the question holds the page's
  // host name.
  GtkWidget* window = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_WARNING,
                                             GTK_BUTTONS_NONE, "%s", title.c_str());
  const std::string informative = utf8(params.message) + "\n\n" + utf8(params.additionalInfo);
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(window), "%s", informative.c_str());
  gtk_window_set_title(GTK_WINDOW(window), title.c_str());
  gtk_dialog_add_button(GTK_DIALOG(window), buttonLabel(params.deny).c_str(), kDeny);
  gtk_dialog_add_button(GTK_DIALOG(window), buttonLabel(params.allow).c_str(), kAllow);
  if (!params.site.empty())
    gtk_dialog_add_button(GTK_DIALOG(window), buttonLabel(params.alwaysAllow).c_str(), kAlwaysAllow);
  gtk_dialog_set_default_response(GTK_DIALOG(window), kDeny);
  gtk_window_set_keep_above(GTK_WINDOW(window), TRUE);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  const std::string icon = iconPath();
  say(log(), "Module Path: " + icon);
  if (!icon.empty() && g_file_test(icon.c_str(), G_FILE_TEST_IS_REGULAR))
    gtk_window_set_icon_from_file(GTK_WINDOW(window), icon.c_str(), nullptr);
  if (params.rtl) alignTextsRight(window);

  std::weak_ptr<ConfirmDialogBase> self = shared_from_this();
  g_signal_connect_data(window, "response", G_CALLBACK(onResponse), new ResponseTarget{self},
                        freeTarget, GConnectFlags(0));
  window_ = window;
  gtk_widget_show_all(window);
  gtk_widget_grab_focus(gtk_dialog_get_widget_for_response(GTK_DIALOG(window), kDeny));
  gtk_window_present(GTK_WINDOW(window));
}

void GtkConfirmDialog::onResponse(void*, int response, void* target) {
  auto dialog = std::static_pointer_cast<GtkConfirmDialog>(static_cast<ResponseTarget*>(target)->dialog.lock());
  if (dialog) dialog->respond(response);
}

void GtkConfirmDialog::respond(int response) {
  // Deny, closing the window, Escape and anything else count as deny.
  answer(false, response == kAllow || response == kAlwaysAllow, response == kAlwaysAllow);
  close();
}

void GtkConfirmDialog::dismiss() {
  std::weak_ptr<ConfirmDialogBase> self = shared_from_this();
  thread_->post([self] {
    if (auto dialog = std::static_pointer_cast<GtkConfirmDialog>(self.lock())) dialog->close();
  });
}

void GtkConfirmDialog::close() {
  if (window_ == nullptr) return;
  GtkWidget* window = window_;
  window_ = nullptr;
  gtk_widget_destroy(window);
}

}  // namespace rivez
