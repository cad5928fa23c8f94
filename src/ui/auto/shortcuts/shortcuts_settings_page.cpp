/*
 * Builds the settings screen for automatic recording and ties its controls to a
 * ShortcutsSettingsPresenter. A press on a switch or its row calls the presenter, which changes
 * its own config and calls redraw; that lands in refresh(), which writes the config back into the
 * widgets. The mode boxes differ: they keep their own selection and only report a change. The
 * constructor needs the presenter first, because the mode boxes read its config, and calls
 * refresh() last, because that touches widgets built along the way. open() creates the page, shows
 * it and places the focus.
 */
#include "ui/auto/shortcuts/shortcuts_settings_page.h"

#include "core/goto_handler.h"
#include "core/native/native_method_channel.h"
#include "generated/s.h"
#include "logic/doors/feedback_doors.h"
#include "ui/auto/log/auto_bill_log_page.h"
#include "ui/base/base.h"
#include "ui/base/decorations.h"
#include "ui/icons/icon_view.h"
#include "ui/parts/account/account_widgets.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/activity_indicator.h"
#include "ui/widget/appbar/app_theme_builders.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/guide/zv_page_guide_widget.h"
#include "ui/widget/listtile/zv_listtile.h"
#include "ui/widget/page_parts.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/zv_process_button.h"
#include "ui/widget/zv_switch_widget.h"
#include "utils/clock.h"
#include "utils/crash/detach.h"
#include "utils/ui_hooks.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace shortcuts_settings_page_impl {

// Makes a new icon on each call, since a widget can sit in only one parent and two rows use it.
QWidget* arrow() { return new IconView({.glyph = QStringLiteral("chevron_right"), .size = metrics::size::icon}); }

// "Add Shortcut": bold accent text after the add icon on the canvas colour, like the guide's other
// chip; the kit's spinner in its place while the install address loads.
class AddShortcutButton : public ProcessButton {
public:
    // The base class builds the button from the text and icon given here; the look below can only
    // be applied afterwards, in the body.
    explicit AddShortcutButton(std::function<void()> onTap)
        : ProcessButton(S::of().zelvo_auto_how_add(), std::move(onTap),
                        {.fullWidth = false,
                         .icon = new IconView({.glyph = QStringLiteral("add"),
                                               .size = metrics::size::icon,
                                               .role = QStringLiteral("secondary")})}) {
        setObjectName(QStringLiteral("addShortcut"));
        setAccessibleName(S::of().zelvo_auto_how_add());
        // A virtual call made while ProcessButton is being built reaches ProcessButton::look(),
        // not the override below, so the style is applied again once this class is in place.
        restyle();
        // Tinted once here: the base class tints from its own look while it is built.
        if (auto* spinner = findChild<ActivityIndicator*>()) spinner->setColor(look().text);
    }

protected:
    // Starts from the base look and replaces five fields, so whatever else Look holds keeps the
    // base value. The theme is read at each call rather than stored, so a later restyle picks up
    // the current colours.
    Look look() const override {
        const ThemeData& t = AppTheme::current();
        Look l = ProcessButton::look();
        l.fill = t.canvasColor;
        l.text = colorOf(textformat::button);
        l.radius = metrics::radius::l;
        l.weight = 700;
        l.hPadding = metrics::space::m;
        return l;
    }
};

} // namespace shortcuts_settings_page_impl

using namespace shortcuts_settings_page_impl;

// ---- the install guide

const QString ShortcutsGuideWidget::kHandOverCommand =
    QStringLiteral("zelvo --auto-record '{\"amount\":12.5,\"cateLevel1Id\":1001,\"assetId\":1001}'");

// Creates the button before the base class is built and delegates to the private constructor,
// because the same pointer is needed twice: as an action of the guide and as _add.
ShortcutsGuideWidget::ShortcutsGuideWidget(std::function<void()> onAdd, std::function<void()> onVideo, QWidget* parent)
    : ShortcutsGuideWidget(new AddShortcutButton(std::move(onAdd)), std::move(onVideo), parent) {}

// The hand-over command is the last of the five lines and is shown exactly as kHandOverCommand has
// it. Only the first action brings its own view; the second is described by text and callback.
ShortcutsGuideWidget::ShortcutsGuideWidget(ProcessButton* add, std::function<void()> onVideo, QWidget* parent)
    : ZVPageGuideWidget(
          {.title = QStringLiteral("🎯 ") + S::of().zelvo_auto_how_title(),
           .lines = QStringList{S::of().zelvo_auto_how_desc1(), S::of().zelvo_auto_how_desc2(),
                                S::of().zelvo_auto_how_desc3(), S::of().zelvo_auto_how_desktop(), kHandOverCommand},
           .actions = {ActionItem{.view = add},
                       ActionItem{.text = S::of().zelvo_auto_how_video(), .onPressed = std::move(onVideo)}}},
          parent),
      _add(add) {
    setObjectName(QStringLiteral("shortcutsGuide"));
}

// The page calls this from refresh() with the presenter's loadingUrl(), so it runs on every
// redraw, also when the state has not changed.
void ShortcutsGuideWidget::setAdding(bool adding) { _add->setLoading(adding); }

// ---- the mode boxes

SubItemWidget::SubItemWidget(const QString& text, bool selected, QWidget* parent)
    : PressableWidget(parent), _text(text), _selected(selected) {
    setAccessibleName(text);
    // The choice lives in _selected and is set from outside by ShortcutsModeWidget. A checkable
    // button would flip its own state on each click, so pressing the chosen box again would clear
    // it.
    setCheckable(false);
    setRing({.radius = metrics::radius::l});
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Repaints only on a real change. No new layout is requested, which works because sizeHint() does
// not depend on the selection.
void SubItemWidget::setSelected(bool selected) {
    if (_selected == selected) return;
    _selected = selected;
    update();
}

QSize SubItemWidget::sizeHint() const {
    // Measures with the bold font even when the box is not chosen, so the box asks for the same
    // size before and after a selection. The height leaves room for two lines, as paintContent()
    // wraps the text: with a line height of 20 it is 40 plus the padding above and below.
    const QFontMetrics fm(fontOf(textformat::body.bold()));
    return {fm.horizontalAdvance(_text) + 2 * metrics::space::m, fm.height() * 2 + 2 * metrics::space::m};
}

void SubItemWidget::paintContent(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeData& t = AppTheme::current();
    // The border pen is 2 wide and centred on the outline, so it reaches 1 beyond it. Drawn on the
    // full rect, its outer half would be cut off; for a width of 100 the outline runs from 1 to 99
    // and the stroke fills 0 to 100.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    const QColor accent = colorOf(textformat::button);
    p.setPen(_selected ? QPen(accent, 2) : Qt::NoPen);
    p.setBrush(t.canvasColor);
    p.drawRoundedRect(r, metrics::radius::l, metrics::radius::l);
    // The state tint goes over the fill but under the text, so the text keeps its full colour. The
    // pen is switched off first, or the accent pen would draw the border a second time.
    const QColor overlay = stateOverlay();
    if (overlay.alpha() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(overlay);
        p.drawRoundedRect(r, metrics::radius::l, metrics::radius::l);
    }
    // The same padding that sizeHint() adds; change both together, or the text wraps earlier than
    // the size allows for.
    const QRect inner = rect().adjusted(metrics::space::m, metrics::space::m, -metrics::space::m, -metrics::space::m);
    p.setFont(fontOf(_selected ? textformat::body.bold() : textformat::body));
    p.setPen(_selected ? accent : colorOf(textformat::body));
    p.drawText(inner, Qt::AlignCenter | Qt::TextWordWrap, _text);
}

// The index of a box is its mode: 0 for the dialog, 1 for the inner page. An initial mode outside
// 0 and 1 leaves both boxes unselected until one is pressed.
ShortcutsModeWidget::ShortcutsModeWidget(int initialMode, std::function<void(bool)> onChange, QWidget* parent)
    : QWidget(parent), _mode(initialMode), _onChange(std::move(onChange)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(metrics::space::m);
    const QString texts[] = {S::of().zelvo_auto_mode_dialog(), S::of().zelvo_auto_mode_inner_page()};
    for (int i = 0; i < 2; ++i) {
        auto* box = new SubItemWidget(texts[i], _mode == i);
        box->setObjectName(i == 0 ? QStringLiteral("modeDialog") : QStringLiteral("modeInnerPage"));
        // The index is captured by value, so each box reports its own number after the loop has
        // moved on.
        connect(box, &QAbstractButton::clicked, this, [this, i] { onChanged(i); });
        _boxes << box;
        row->addWidget(box, 1);
    }
}

// Pressing the chosen box does nothing, so the callback runs only for a real change. _mode is set
// before the callback, and the boxes are updated here because the page's refresh() does not touch
// them. Going from 0 to 1 calls _onChange(true), then clears box 0 and marks box 1.
void ShortcutsModeWidget::onChanged(int value) {
    if (value == _mode) return;
    _mode = value;
    if (_onChange) _onChange(value == 1);
    for (int i = 0; i < _boxes.size(); ++i)
        _boxes[i]->setSelected(i == _mode);
}

// ---- the page

ShortcutsSettingsPage::ShortcutsSettingsPage(QWidget* parent) : BasePage(parent) {
    setObjectName(QStringLiteral("shortcutsSettingsPage"));
    account_widgets::paintCanvas(this);
    // The redraw callback holds a guarded pointer instead of a bare this, so a redraw that arrives
    // after the page is gone does nothing.
    QPointer<ShortcutsSettingsPage> self(this);
    // Built before any widget, since the mode boxes below read config() at construction. The
    // callbacks given to the widgets use _p directly and rely on the page owning it.
    _p = std::make_unique<ShortcutsSettingsPresenter>(
        ShortcutsSettingsPresenter::Deps{.redraw =
                                             [self] {
                                                 if (self) self->refresh();
                                             },
                                         .copyDebug = [] { ShortcutsHandler::getDebugInfo(); },
                                         .notSupported = [] { functions::toast(S::of().not_support()); }});
    const S& s = S::of();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* help = ZVAppBar::buildSimpleBarAction(
        this, [this] { GotoHandler::instance().open(this, ShortcutsSettingsPresenter::helpUrl()); },
        {.icon = QStringLiteral("help_outline"), .tooltips = s.common_help()});
    help->setObjectName(QStringLiteral("shortcutsHelp"));
    // Each tap on the bar passes the current time on; the presenter decides whether two taps are
    // close enough to copy the debug data.
    _bar = app_theme::buildAppBar(s.zelvo_auto_title(),
                                  {.actions = {help}, .onTap = [this] { _p->copyDebugData(Clock::nowMs()); }});
    col->addWidget(_bar);

    QVBoxLayout* list = page_parts::primaryScrollColumn(
        col, QMargins(metrics::space::m, metrics::space::m, metrics::space::m, metrics::space::m));
    list->setSpacing(metrics::space::m);
    list->addWidget(new ZVPageGuideWidget({.title = QStringLiteral("🤔 ") + s.zelvo_auto_what_title(),
                                           .lines = QStringList{s.zelvo_auto_what_desc()}}));
    list->addWidget(new ZVPageGuideWidget({.title = QStringLiteral("🔏 ") + s.zelvo_auto_privacy_title(),
                                           .lines = QStringList{s.zelvo_auto_privacy_desc1()}}));

    // The install guide: no action button on this desktop, so the back-tap lines, then the
    // desktop's own hand-over.
    _guide =
        new ShortcutsGuideWidget([this] { detach(_p->addShortcuts(), QStringLiteral("add shortcut")); },
                                 [] {
                                     // Passing false picks the double-tap video rather than the
                                     // action-button one. The callback captures nothing, so it
                                     // does not depend on the page while the call is running.
                                     detach(NativeMethodChannel::instance().invokeMethod(
                                                QStringLiteral("playVideo"),
                                                {{"url", ShortcutsSettingsPresenter::videoUrl(false).toStdString()}}),
                                            QStringLiteral("guide video"));
                                 });
    list->addWidget(_guide);

    // The starting mode is the value stored in the config. From then on the data flows one way,
    // from the boxes to the presenter, so a change of gotoAddPage made elsewhere would not show
    // here.
    _mode = new ShortcutsModeWidget(_p->config().gotoAddPage,
                                    [this](bool inner) { _p->updateCustomConfigGotoAddPage(inner); });
    // The builder returns the one widget that _mode points to instead of making a new one, so
    // modeWidget() and the guide refer to the same boxes. It must not be used to build the content
    // twice.
    list->addWidget(new ZVPageGuideWidget(
        {.title = s.zelvo_auto_mode_title(), .contentBuilder = [mode = _mode]() -> QWidget* { return mode; }}));

    list->addWidget(themedLabel(s.common_setting(), textformat::caption, false));
    auto* settings = new QVBoxLayout;
    // No spacing inside this group, so its two rows join into one block, while the list keeps its
    // gap between groups.
    settings->setSpacing(0);
    // The false is only a placeholder until refresh() sets the stored value. The callback ignores
    // the switch's new value, because the presenter flips its own config and the redraw then sets
    // the switch from that. The row's onTap runs the same toggle.
    _imageSwitch =
        new ExcludeSemanticsSwitch({.value = false, .onChanged = [this](bool) { _p->toggleEnableBillImage(); }});
    _imageRow = new ZVListTile({.title = s.zelvo_auto_upload_image(),
                                .subTitle = s.zelvo_auto_upload_image_hint(),
                                .trailing = _imageSwitch,
                                .shape = buildOptionBgTop(),
                                .onTap = [this] { _p->toggleEnableBillImage(); }});
    _imageRow->setObjectName(QStringLiteral("autoImageRow"));
    settings->addWidget(divideWidget(this, _imageRow));
    // Works like the image switch: the config decides the state, and the value reported by the
    // switch is not used.
    _notifySwitch =
        new ExcludeSemanticsSwitch({.value = false, .onChanged = [this](bool) { _p->toggleEnableNotification(); }});
    _notifyRow = new ZVListTile({.title = s.zelvo_auto_notification(),
                                 .trailing = _notifySwitch,
                                 .shape = buildOptionBgBottom(),
                                 .onTap = [this] { _p->toggleEnableNotification(); }});
    _notifyRow->setObjectName(QStringLiteral("autoNotifyRow"));
    settings->addWidget(_notifyRow);
    list->addLayout(settings);

    auto* more = new QVBoxLayout;
    more->setSpacing(0);
    _logRow =
        new ZVListTile({.title = s.zelvo_auto_log(), .trailing = arrow(), .shape = buildOptionBgTop(), .onTap = [this] {
                            AutoBillLogPage::open(this);
                        }});
    _logRow->setObjectName(QStringLiteral("autoLogRow"));
    _logRow->setAccessibleName(s.zelvo_auto_log());
    more->addWidget(divideWidget(this, _logRow));
    _feedbackRow = new ZVListTile(
        {.title = s.feedback_title(), .trailing = arrow(), .shape = buildOptionBgBottom(), .onTap = [this] {
             // Tested again at the press, as calling an empty std::function throws. The text
             // handed over is the page title as a tag with a space after it, so a title of "Auto"
             // gives "#Auto ".
             if (feedbackDoors().openSubmit)
                 feedbackDoors().openSubmit(this, QStringLiteral("#") + S::of().zelvo_auto_title() + u' ');
         }});
    _feedbackRow->setObjectName(QStringLiteral("autoFeedbackRow"));
    _feedbackRow->setAccessibleName(s.feedback_title());
    // Without an opener for feedback the row stays hidden. This is decided once, while the page is
    // built, so an opener set later does not bring the row back on an open page.
    _feedbackRow->setVisible(bool(feedbackDoors().openSubmit));
    more->addWidget(_feedbackRow);
    list->addLayout(more);
    list->addSpacing(2 * metrics::space::xl);
    // Takes up the spare height at the end, so the groups keep their own height at the top on a
    // tall window.
    list->addStretch(1);
    // Must come last: refresh() uses the switches, the rows and the guide without null checks.
    refresh();
}

// Copies the presenter's state into the widgets and changes nothing in the config. Only the value
// 1 counts as on; any other number shows as off, which matches how the presenter's toggles read
// it.
void ShortcutsSettingsPage::refresh() {
    const CustomConfig& c = _p->config();
    const S& s = S::of();
    _imageSwitch->setValue(c.enableBillImage == 1);
    _notifySwitch->setValue(c.enableNotify == 1);
    _guide->setAdding(_p->loadingUrl());
    // The state is also described on the rows, under their titles, and has to be renewed with each
    // redraw or the description would lag behind the switch.
    buildSemanticsSwitch(s.zelvo_auto_upload_image(), c.enableBillImage == 1, _imageRow);
    buildSemanticsSwitch(s.zelvo_auto_notification(), c.enableNotify == 1, _notifyRow);
}

// The page is created without a parent and handed to gotoPage() before the focus is set.
void ShortcutsSettingsPage::open(const QWidget* context) {
    auto* page = new ShortcutsSettingsPage;
    gotoPage(context, page);
    // Focus on the first switch; no focus proxy, which would take the controls above it out of
    // the Tab order.
    page->_imageRow->setFocus(Qt::OtherFocusReason);
}
