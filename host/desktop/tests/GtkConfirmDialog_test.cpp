// The desktop consent dialog under Xvfb: its texts in several languages and both directions
// read back from the widget tree and the X server, each button pressed through XTest, the
// window closed as a window manager closes it, an end from outside, and a page that gets
// exactly one answer through the client manager.

#include "host/desktop/tests/DesktopTestSupport.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include "host/ClientAuthWhitelist.h"
#include "host/ResStringCache.h"
#include "host/StringUtil.h"
#include "host/desktop/GtkConfirmDialog.h"
#include "host/desktop/GtkDialogThread.h"
#include "host/tests/fakes/ConsentRig.h"

namespace rivez {
namespace {

using namespace desktoptest;

class FixedDecider : public IConsentDecider {
 public:
  explicit FixedDecider(ConsentAnswer answer) : answer_(answer) {}
  ConsentAnswer decide(const ConfirmLoadParams&) override { return answer_; }

 private:
  ConsentAnswer answer_;
};

std::wstring replaced(std::wstring text, const std::wstring& what, const std::wstring& with) {
  for (size_t at = text.find(what); at != std::wstring::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

// The parameters the client manager builds for a page of `site` in `locale`.
ConfirmLoadParams paramsFor(const std::wstring& locale, const std::wstring& site, bool rtl) {
  const ResStrings strings = ResStringCache::getStringsForLocale(locale);
  ConfirmLoadParams p;
  p.clientId = "page-1";
  p.site = site;
  p.rtl = rtl;
  p.title = strings.title;
  p.message = site.empty() ? strings.genericMessage : replaced(strings.message, L"{domain}", site);
  p.additionalInfo = strings.additionalInfo;
  p.deny = strings.deny;
  p.allow = strings.allow;
  p.alwaysAllow = strings.alwaysAllow;
  return p;
}

struct LabelView {
  std::string text;  // as shown, without direction marks
  bool selectable;
  bool rightAligned;  // every line of text ends at the right edge of the label
  bool leftAligned;   // every line of text starts at the left edge
};

std::string withoutDirectionMarks(std::string text) {
  for (const char* mark : {"\u200E", "\u200F"}) text = StringUtil::replaceAll(text, mark, "");
  return text;
}

// Where the lines of the label's text sit within its width, as Pango laid them out.
void lineEdges(GtkLabel* label, LabelView& view) {
  PangoLayout* layout = gtk_label_get_layout(label);
  int width = 0, height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  if (pango_layout_get_width(layout) >= 0) width = PANGO_PIXELS(pango_layout_get_width(layout));
  view.rightAligned = view.leftAligned = true;
  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  do {
    PangoRectangle ink, logical;
    pango_layout_iter_get_line_extents(iter, &ink, &logical);
    if (logical.width == 0 || ink.width == 0) continue;  // an empty line
    pango_extents_to_pixels(&logical, nullptr);
    if (std::abs(logical.x + logical.width - width) > 1) view.rightAligned = false;
    if (std::abs(logical.x) > 1) view.leftAligned = false;
  } while (pango_layout_iter_next_line(iter));
  pango_layout_iter_free(iter);
}
struct ButtonView {
  int response;
  std::string label;
  int x, y, width, height;  // on the screen
  bool hovered;
};
// The dialog as its widget tree shows it; onScreen false while it is not mapped.
struct DialogView {
  bool onScreen = false;
  std::string title;
  Window xid = 0;
  std::vector<LabelView> labels;
  std::vector<ButtonView> buttons;  // in the order of the button box
  int focused = 0;                  // response of the focused button
  const ButtonView* button(int response) const {
    for (const ButtonView& b : buttons)
      if (b.response == response) return &b;
    return nullptr;
  }
};

DialogView inspect(GtkConfirmDialog& dialog) {
  DialogView v;
  GtkDialogThread::instance()->run([&] {
    GtkWidget* window = dialog.window();
    if (window == nullptr || !gtk_widget_get_mapped(window)) return;
    v.onScreen = true;
    v.title = gtk_window_get_title(GTK_WINDOW(window));
    v.xid = GDK_WINDOW_XID(gtk_widget_get_window(window));
    GList* labels = gtk_container_get_children(
        GTK_CONTAINER(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(window))));
    for (GList* l = labels; l; l = l->next) {
      if (!GTK_IS_LABEL(l->data) || !gtk_widget_get_visible(GTK_WIDGET(l->data))) continue;
      GtkLabel* label = GTK_LABEL(l->data);
      LabelView view{withoutDirectionMarks(gtk_label_get_text(label)), gtk_label_get_selectable(label) != FALSE,
                     false, false};
      lineEdges(label, view);
      v.labels.push_back(view);
    }
    g_list_free(labels);
    gint originX = 0, originY = 0;
    gdk_window_get_origin(gtk_widget_get_window(window), &originX, &originY);
    GtkWidget* deny = gtk_dialog_get_widget_for_response(GTK_DIALOG(window), GtkConfirmDialog::kDeny);
    GList* buttons = gtk_container_get_children(GTK_CONTAINER(gtk_widget_get_parent(deny)));
    for (GList* b = buttons; b; b = b->next) {
      GtkWidget* button = GTK_WIDGET(b->data);
      if (!GTK_IS_BUTTON(button)) continue;
      ButtonView view{};
      view.response = gtk_dialog_get_response_for_widget(GTK_DIALOG(window), button);
      view.label = gtk_button_get_label(GTK_BUTTON(button));
      gint x = 0, y = 0;
      gtk_widget_translate_coordinates(button, window, 0, 0, &x, &y);
      view.x = originX + x;
      view.y = originY + y;
      view.width = gtk_widget_get_allocated_width(button);
      view.height = gtk_widget_get_allocated_height(button);
      view.hovered = (gtk_widget_get_state_flags(button) & GTK_STATE_FLAG_PRELIGHT) != 0;
      // The window's focus widget: the keyboard's place once the window is active (without a
      // window manager it need not be).
      if (gtk_window_get_focus(GTK_WINDOW(window)) == button) v.focused = view.response;
      v.buttons.push_back(view);
    }
    g_list_free(buttons);
  });
  return v;
}

class GtkConfirmDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string reason;
    if (!sharedXvfb(&reason)) GTEST_SKIP() << reason;
    x = std::make_unique<XClient>(sharedXvfb()->display());
    ASSERT_TRUE(x->ok());
    x->movePointer(0, 0);
  }
  void TearDown() override {
    for (const auto& dialog : made) dialog->endConfirmLoadDialog();
    made.clear();
  }

  /// Shows the dialog and waits until it is on screen with its buttons laid out.
  std::shared_ptr<GtkConfirmDialog> show(const ConfirmLoadParams& params) {
    auto dialog = newDialog();
    dialog->showConfirmLoadDialog(params, answers.callback());
    EXPECT_TRUE(waitOnScreen(*dialog)) << "the dialog did not come on screen";
    return dialog;
  }
  /// A dialog, kept until the test ends; the display is there, so its fallback never answers.
  std::shared_ptr<GtkConfirmDialog> newDialog() {
    auto dialog = std::make_shared<GtkConfirmDialog>(GtkDialogThread::instance(),
                                                     std::make_shared<FixedDecider>(ConsentAnswer::Allow));
    made.push_back(dialog);
    return dialog;
  }
  bool waitOnScreen(GtkConfirmDialog& dialog) {
    return waitFor([&] {
      const DialogView v = inspect(dialog);
      return v.onScreen && x->isViewable(v.xid) && !v.buttons.empty() && v.buttons.front().width > 1;
    });
  }

  /// Presses the button of `response` as a user does: pointer onto it, then press and release.
  void press(GtkConfirmDialog& dialog, int response) {
    const DialogView v = inspect(dialog);
    const ButtonView* button = v.button(response);
    ASSERT_NE(button, nullptr);
    x->movePointer(button->x + button->width / 2, button->y + button->height / 2);
    ASSERT_TRUE(waitFor([&] {
      const DialogView now = inspect(dialog);
      return now.button(response) && now.button(response)->hovered;
    })) << "the pointer never reached the button";
    x->click();
  }

  /// Lets everything under way finish (the dialog thread's queue, every answer thread) and
  /// takes the page's events sent so far.
  void settle(testing::ConsentRig& rig) {
    GtkDialogThread::instance()->run([] {});
    for (const auto& dialog : made) dialog->endConfirmLoadDialog();
    rig.waitEvents([](const std::vector<std::string>&) { return true; });
  }

  std::unique_ptr<XClient> x;
  Answers answers;
  std::vector<std::shared_ptr<GtkConfirmDialog>> made;
};

TEST_F(GtkConfirmDialogTest, ShowsItsTextsInEveryLanguageAndDirectionWithTheButtonsInOrder) {
  const struct {
    const wchar_t* locale;
    const wchar_t* site;
    bool rtl;
  } cases[] = {
      {L"en", L"example.test", false},
      {L"de-DE", L"b\u00fccher.example", false},
      {L"ja-JP", L"\u4f8b\u3048.\u30c6\u30b9\u30c8", false},
      {L"el-GR", L"", false},  // no site: no third button, the generic question
      {L"he-IL", L"example.test", true},
      {L"ar-SA", L"\u0645\u062b\u0627\u0644.test", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringUtil::wcsToUtf8(c.locale));
    const ConfirmLoadParams params = paramsFor(c.locale, c.site, c.rtl);
    auto dialog = show(params);
    const DialogView v = inspect(*dialog);
    ASSERT_TRUE(v.onScreen);
    const std::string title = StringUtil::wcsToUtf8(params.title);
    EXPECT_EQ(v.title, title);
    const std::vector<Window> titled = x->viewableWindowsTitled(title);
    EXPECT_NE(std::find(titled.begin(), titled.end(), v.xid), titled.end()) << "the X server has the title";
    ASSERT_EQ(v.labels.size(), 2u);
    EXPECT_EQ(v.labels[0].text, title);
    EXPECT_EQ(v.labels[1].text,
              StringUtil::wcsToUtf8(params.message) + "\n\n" + StringUtil::wcsToUtf8(params.additionalInfo));
    if (*c.site) {
      EXPECT_NE(v.labels[1].text.find(StringUtil::wcsToUtf8(c.site)), std::string::npos);
    }
    for (const LabelView& label : v.labels) {
      SCOPED_TRACE(label.text);
      if (c.rtl) {
        EXPECT_TRUE(label.rightAligned);
        EXPECT_FALSE(label.selectable);
      } else {
        EXPECT_FALSE(label.rightAligned && !label.leftAligned) << "not aligned right";
      }
    }
    std::vector<int> order;
    std::vector<std::string> texts;
    for (const ButtonView& b : v.buttons) {
      order.push_back(b.response);
      texts.push_back(b.label);
    }
    std::vector<int> expectedOrder{GtkConfirmDialog::kDeny, GtkConfirmDialog::kAllow};
    std::vector<std::string> expectedTexts{StringUtil::wcsToUtf8(params.deny), StringUtil::wcsToUtf8(params.allow)};
    if (*c.site) {
      expectedOrder.push_back(GtkConfirmDialog::kAlwaysAllow);
      expectedTexts.push_back(StringUtil::wcsToUtf8(params.alwaysAllow));
    }
    EXPECT_EQ(order, expectedOrder);
    EXPECT_EQ(texts, expectedTexts);
    for (size_t i = 1; i < v.buttons.size(); ++i)
      EXPECT_LT(v.buttons[i - 1].x, v.buttons[i].x) << "left to right in every direction";
    EXPECT_EQ(v.focused, GtkConfirmDialog::kDeny) << "deny is where the keyboard starts";
    dialog->endConfirmLoadDialog();
  }
}

TEST_F(GtkConfirmDialogTest, EachButtonGivesItsAnswerOnceOffTheDialogThread) {
  const struct {
    const char* name;
    int response;
    bool confirm, remember;
  } cases[] = {
      {"deny", GtkConfirmDialog::kDeny, false, false},
      {"allow", GtkConfirmDialog::kAllow, true, false},
      {"always allow", GtkConfirmDialog::kAlwaysAllow, true, true},
  };
  size_t n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto dialog = show(paramsFor(L"en", L"example.test", false));
    const Window xid = inspect(*dialog).xid;
    press(*dialog, c.response);
    ASSERT_TRUE(answers.waitCount(++n));
    const auto answer = answers.all().back();
    EXPECT_EQ(answer.clientId, "page-1");
    EXPECT_EQ(answer.site, L"example.test");
    EXPECT_FALSE(answer.cancelled);
    EXPECT_EQ(answer.confirm, c.confirm);
    EXPECT_EQ(answer.remember, c.remember);
    EXPECT_NE(answer.thread, std::this_thread::get_id());
    bool onDialogThread = true;
    GtkDialogThread::instance()->run([&] { onDialogThread = answer.thread == std::this_thread::get_id(); });
    EXPECT_FALSE(onDialogThread) << "the dialog's thread never runs the answer";
    EXPECT_TRUE(waitFor([&] { return !x->isViewable(xid); })) << "the window is gone";
    dialog->endConfirmLoadDialog();
    EXPECT_EQ(answers.all().size(), n) << "an end after the answer adds none";
  }
}

TEST_F(GtkConfirmDialogTest, ClosingTheWindowDenies) {
  auto dialog = show(paramsFor(L"en", L"example.test", false));
  const Window xid = inspect(*dialog).xid;
  x->closeAsWindowManager(xid);
  ASSERT_TRUE(answers.waitCount(1));
  const auto answer = answers.all()[0];
  EXPECT_FALSE(answer.cancelled);
  EXPECT_FALSE(answer.confirm);
  EXPECT_FALSE(answer.remember);
  EXPECT_TRUE(waitFor([&] { return !x->isViewable(xid); }));
}

TEST_F(GtkConfirmDialogTest, EndedOnScreenAnswersCancelledAndLeavesTheScreen) {
  auto dialog = show(paramsFor(L"en", L"example.test", false));
  const DialogView v = inspect(*dialog);
  dialog->endConfirmLoadDialog();
  ASSERT_EQ(answers.all().size(), 1u) << "the end returns once the answer is delivered";
  EXPECT_TRUE(answers.all()[0].cancelled);
  EXPECT_FALSE(answers.all()[0].confirm);
  EXPECT_TRUE(waitFor([&] { return !x->isViewable(v.xid); }));
  // Where Allow was, nothing answers any more.
  const ButtonView* allow = v.button(GtkConfirmDialog::kAllow);
  x->movePointer(allow->x + allow->width / 2, allow->y + allow->height / 2);
  x->click();
  GtkDialogThread::instance()->run([] {});
  EXPECT_EQ(answers.all().size(), 1u);
}

// The page's side: the client manager with desktop dialogs; each dialog brings exactly one
// "userauthorized" event, however many ways the user tries to answer at once.
TEST_F(GtkConfirmDialogTest, ThePageGetsExactlyOneAnswer) {
  testing::ConsentRig rig(false);
  ConfirmDialog::setFactory([this] { return newDialog(); });
  // The page registers and asks; its dialog comes on screen.
  auto ask = [&](const std::shared_ptr<ChannelClient>& page) -> std::shared_ptr<GtkConfirmDialog> {
    EXPECT_TRUE(rig.clients->registerChannelClient(page));
    const size_t before = made.size();
    rig.clients->showUserAuthorization(page);
    if (made.size() != before + 1 || !waitOnScreen(*made.back())) return nullptr;
    return made.back();
  };
  ClientAuthWhitelist::unWhitelistSite(L"one.test", nullptr);
  auto page = testing::ConsentRig::client("p1", "one.test");
  auto dialog = ask(page);
  ASSERT_TRUE(dialog);
  const Window xid = inspect(*dialog).xid;
  // Always Allow, and at once the window manager's close: only the first reaches the page.
  press(*dialog, GtkConfirmDialog::kAlwaysAllow);
  x->closeAsWindowManager(xid);
  ASSERT_TRUE(rig.waitEventCount(1));
  settle(rig);
  ASSERT_EQ(rig.events.size(), 1u) << rig.events[1];
  EXPECT_NE(rig.events[0].find("\"content\": true"), std::string::npos) << rig.events[0];
  EXPECT_EQ(rig.clients->getClientAuthStatus(page), ClientAuthStatusEnum::UserAuthorized);
  EXPECT_TRUE(ClientAuthWhitelist::isSiteWhitelisted(L"one.test", nullptr));
  ClientAuthWhitelist::unWhitelistSite(L"one.test", nullptr);

  // A page that leaves while its dialog is on screen: the dialog goes, and no answer is sent.
  auto second = testing::ConsentRig::client("p2", "two.test");
  auto secondDialog = ask(second);
  ASSERT_TRUE(secondDialog);
  const Window secondXid = inspect(*secondDialog).xid;
  EXPECT_TRUE(rig.clients->unregisterChannelClient(second));
  EXPECT_TRUE(waitFor([&] { return !x->isViewable(secondXid); }));
  settle(rig);
  EXPECT_EQ(rig.events.size(), 1u) << rig.events.back();
  ConfirmDialog::setFactory(nullptr);
}

}  // namespace
}  // namespace rivez
