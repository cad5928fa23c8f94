/*
 * Puts together the tag management page: a bar with a two-way segment over a stack of two panes,
 * one for tags in use and one for archived tags. A presenter delivers groups to its pane through
 * callbacks such as onGetDataFromCache(); the pane stores them in _groups, and rebuild() makes new
 * cards. Taps travel from a chip through the card's callbacks to an options dialog, and changes go
 * on to tag_ops in detached coroutines. Dialogs and coroutines can outlast a pane, so their
 * callbacks hold it in a QPointer. The tag_screens functions need only a widget as context.
 */
#include "ui/tags/manage/tag_manage_page.h"

#include "core/goto_handler.h"
#include "generated/s.h"
#include "logic/doors/stat_doors.h"
#include "logic/tags/tag_manage_presenter.h"
#include "responsive/responsive.h"
#include "ui/base/base.h"
#include "ui/base/clear_layout.h"
#include "ui/base/navigator.h"
#include "ui/icons/icon_set.h"
#include "ui/icons/icon_view.h"
#include "ui/parts/tags/tag_ops_logic.h"
#include "ui/parts/tags/tag_refresh_provider.h"
#include "ui/parts/tags/tag_widget.h"
#include "ui/tags/group/select_tag_group_widget.h"
#include "ui/tags/manage/edit_tag_dialog.h"
#include "ui/tags/sort/tag_sort_page.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/activity_indicator.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/cupertino_segmented_control_item_widget.h"
#include "ui/widget/dialog/platform_utils.h"
#include "ui/widget/dialog/zv_dialog_react.h"
#include "ui/widget/empty/empty_list_hint_widget.h"
#include "ui/widget/listtile/zv_tap_row.h"
#include "ui/widget/refreshbutton/zv_refresh_appbar_button.h"
#include "ui/widget/refreshindicator/zv_refresh_indicator.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/sliding_segmented_control.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/wrap_layout.h"
#include "ui/widget/zelvo_dialog.h"
#include "utils/app_config.h"
#include "utils/crash/detach.h"
#include "utils/ui_hooks.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace tag_manage_page {

constexpr int kBottomReserve = 64;
constexpr double kAddBorderAlpha = 0.15;

QString glyphOf(const QString& asset) {
    // An asset name the icon set does not know gives an empty glyph instead of an error.
    const auto a = IconSet::asset(asset);
    return a ? a->glyph : QString();
}

QWidget* iconOf(const QString& asset, const QString& role) {
    return new IconView({.glyph = glyphOf(asset), .size = metrics::size::icon, .role = role});
}

// The add chip of a card: "+Add" outlined in the hint colour.
class AddChip : public ZVTapRow {
public:
    explicit AddChip(std::function<void()> onTap) {
        setObjectName(QStringLiteral("tagAddChip"));
        setBackground(QColor(Qt::transparent));
        setOnTap(std::move(onTap));
        setAccessibleName(S::of().common_add());
        auto* h = new QHBoxLayout(this);
        // The same 2 that the cards pass to TagWidget as its size, so the add chip takes its
        // padding from the look of the chips beside it.
        const tag_paint::Look l = tag_paint::lookOf(2);
        h->setContentsMargins(l.padH, l.padV, l.padH, l.padV);
        h->addWidget(themedLabel(QStringLiteral("+") + S::of().common_add(), textformat::caption, false));
        // Maximum keeps the chip at the width of its text; it can shrink but does not stretch to
        // fill the line.
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        ZVTapRow::paintEvent(e);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor c = AppTheme::current().hintColor;
        c.setAlphaF(kAddBorderAlpha);
        p.setPen(QPen(c, 1));
        // A 1 px line is centred on its path, so the path is moved in by half a pixel; on the bare
        // rect the outer half of the line would be clipped.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), metrics::radius::s + 2,
                          metrics::radius::s + 2);
    }
};

QScrollArea* newScroll() {
    auto* s = new QScrollArea;
    s->setObjectName(QString::fromLatin1(ZVAppBar::kPrimaryScrollName));
    s->setWidgetResizable(true);
    s->setFrameShape(QFrame::NoFrame);
    s->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return s;
}

// Returns before the user has answered, since the question runs detached. onConfirm is called
// later or not at all, so it must own what it uses and check any widget it touches.
void confirmThen(const QWidget* context, const QString& title, const QString& message, const QString& confirmText,
                 std::function<void()> onConfirm) {
    detach(platform_utils::showDialogReact(context, title, message,
                                           {.confirmCallback = std::move(onConfirm),
                                            .confirmText = confirmText,
                                            .themeColor = AppTheme::current().scheme.error}),
           QStringLiteral("tag question"));
}

// The Delete and View Statistics choices both panes offer for a tag.
SimpleDialogChoice deleteTagChoice(QPointer<QWidget> page, const Tag& tag) {
    // The page is only needed to ask the question. The deletion itself captures the tag alone, so
    // it can run on after the page is gone.
    return {.text = S::of().common_delete(), .onTap = [page, tag] {
                if (!page) return;
                // The bills that carried it reload too, on either pane.
                tag_screens::askDeleteTag(page,
                                          [tag] { detach(tag_ops::deleteTag(tag), QStringLiteral("tag delete")); });
            }};
}

SimpleDialogChoice tagStatChoice(QPointer<QWidget> page, const Tag& tag) {
    return {.text = S::of().category_option_stat(), .onTap = [page, tag] {
                if (page) tag_screens::openStatOfTag(page, tag);
            }};
}

} // namespace tag_manage_page

using namespace tag_manage_page;

// ---- group card ----

TagGroupWithListWidget::TagGroupWithListWidget(Options o, QWidget* parent) : QWidget(parent), _o(std::move(o)) {
    setObjectName(QStringLiteral("tagGroupCard"));
    auto* col = new QVBoxLayout(this);
    // Without onGroupOption the head row has neither the button nor its reserved room, so the card
    // gets extra padding above and below instead.
    const int extra = _o.onGroupOption ? 0 : metrics::space::m;
    col->setContentsMargins(metrics::space::l, metrics::space::s + extra, metrics::space::s, metrics::space::m + extra);
    col->setSpacing(metrics::space::s);
    auto* head = new QHBoxLayout;
    head->setContentsMargins(0, 0, 0, 0);
    head->addWidget(themedLabel(tag_ops::groupTitle(_o.group), textformat::body.bold(), false), 1);
    // There are three cases: a handler and a group id give the button, a handler without an id
    // gives empty room of the same size, and no handler leaves only the title.
    if (_o.onGroupOption && !_o.group.id.isEmpty()) {
        auto* more = new ZVBarIconButton({.glyph = glyphOf(QStringLiteral("ic_more_horiz.svg")),
                                          .color = [](const ThemeData& t) { return t.hintColor; },
                                          .tooltip = S::of().common_option(),
                                          .onTap = [this] { _o.onGroupOption(_o.group); },
                                          .size = metrics::size::icon});
        more->setObjectName(QStringLiteral("tagGroupMore"));
        _more = more;
        head->addWidget(more);
    } else if (_o.onGroupOption) {
        // The ungrouped card keeps the button's room without an icon or an action.
        auto* room = new QWidget;
        // A temporary button is built just to measure it, so the reserved room follows the real
        // button's size.
        room->setFixedSize(ZVBarIconButton({.size = metrics::size::icon}).sizeHint());
        head->addWidget(room);
    }
    col->addLayout(head);
    auto* chips = new QWidget(this);
    auto* wrap = new ZVWrapLayout(metrics::space::m, metrics::space::m, chips);
    wrap->setContentsMargins(0, 0, metrics::space::s, 0);
    // A group whose tag list is absent is treated like one with an empty list. Each tag is copied
    // into its chip's callback, because the loop reference does not last until the tap.
    for (const Tag& t : _o.group.tags.value_or(QList<Tag>())) {
        wrap->addWidget(new TagWidget({.tag = t,
                                       .onTap =
                                           [this, t] {
                                               if (_o.onTagTap) _o.onTagTap(t);
                                           },
                                       .size = 2,
                                       .style = 2}));
    }
    if (_o.onAdd) {
        _add = new AddChip([this] { _o.onAdd(_o.group); });
        wrap->addWidget(_add);
    }
    // An empty chip area stays out of the column, so it adds neither height nor spacing. It is
    // still a child of the card and is destroyed with it.
    if (wrap->count() > 0)
        col->addWidget(chips);
    else
        chips->hide();
}

void TagGroupWithListWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), metrics::radius::m, metrics::radius::m);
    p.fillPath(path, AppTheme::current().cardColor);
}

// ---- bottom buttons ----

TagListBottomButtons::TagListBottomButtons(Options o, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("tagBottomButtons"));
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    // Builds one button with two alternative contents in the same column: the face, made of icon
    // and caption, and a spinner. Both are handed back through the pointer arguments so that
    // setLoading() can switch between them later.
    auto button = [](const QString& asset, const QString& text, std::function<void()> onTap, QWidget** face,
                     ActivityIndicator** spin) {
        auto* b = new ZVTapRow;
        b->setBackground(QColor(Qt::transparent));
        b->setOnTap(std::move(onTap));
        b->setAccessibleName(text);
        auto* col = new QVBoxLayout(b);
        col->setContentsMargins(0, metrics::space::s, 0, metrics::space::s);
        col->setSpacing(metrics::space::hair);
        *face = new QWidget(b);
        auto* fc = new QVBoxLayout(*face);
        fc->setContentsMargins(0, 0, 0, 0);
        fc->setSpacing(metrics::space::hair);
        QWidget* icon = iconOf(asset, QStringLiteral("secondary"));
        fc->addWidget(icon, 0, Qt::AlignHCenter);
        fc->addWidget(themedLabel(text, textformat::caption.in(TextColor::Accent), false), 0, Qt::AlignHCenter);
        col->addWidget(*face);
        *spin = new ActivityIndicator(metrics::size::spinner, b);
        (*spin)->hide();
        col->addWidget(*spin, 0, Qt::AlignHCenter);
        return b;
    };
    _tag = button(QStringLiteral("ic_add.svg"), S::of().tag_new_tag(), o.onAddTag, &_tagFace, &_tagSpin);
    _tag->setObjectName(QStringLiteral("tagAddTag"));
    _group = button(QStringLiteral("ic_new_folder.svg"), S::of().group_add(), o.onAddGroup, &_groupFace, &_groupSpin);
    _group->setObjectName(QStringLiteral("tagAddGroup"));
    h->addWidget(_tag, 1);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::VLine);
    line->setFixedHeight(metrics::size::icon);
    h->addWidget(line, 0, Qt::AlignVCenter);
    h->addWidget(_group, 1);
    // Has to come last, as it uses the four widgets that the two button() calls have just filled
    // in.
    setLoading(o.groupLoading, o.tagLoading);
}

// Each button shows exactly one of face and spinner. Only the look changes here: the row still
// accepts taps while its spinner is showing.
void TagListBottomButtons::setLoading(bool groupLoading, bool tagLoading) {
    _tagFace->setVisible(!tagLoading);
    _tagSpin->setVisible(tagLoading);
    _groupFace->setVisible(!groupLoading);
    _groupSpin->setVisible(groupLoading);
}

// Reads the spinner's own flag, so the answer does not depend on whether the page is on screen.
bool TagListBottomButtons::tagSpinnerShown() const { return !_tagSpin->isHidden(); }

// ---- normal pane ----

TagListState::TagListState(QWidget* parent) : BasePage(parent) {
    setObjectName(QStringLiteral("tagListPane"));
    // ArchiveTagPage makes the same presenter with 2; this number is the only difference between
    // the two calls apart from the pane itself.
    _presenter = new TagManagePresenterImpl(1, this, this);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    _scroll = newScroll();
    _refresh = new ZVRefreshIndicator(
        {.child = _scroll, .onRefresh = [this]() -> QCoro::Task<void> { return _presenter->loadAuto(true); }});
    col->addWidget(_refresh, 1);
    _empty = new EmptyListHintWidget({.title = S::of().no_tags()});
    _empty->hide();
    col->addWidget(_empty, 1);
    _bottom = new TagListBottomButtons(
        {.onAddTag = [this] { _addNewTag(std::nullopt); }, .onAddGroup = [this] { _onSubmitGroup(std::nullopt); }});
    col->addWidget(_bottom);
    // A bump of this provider reloads from the cache only. The result comes back through
    // onGetDataFromCache(), which rebuilds the cards.
    _counter = tag_refresh::refreshTagListProvider().watch(this, [this] { _presenter->loadFromCache(); });
    // No groups have arrived yet, so this first call shows the empty hint until the presenter
    // delivers a list.
    rebuild();
}

TagListState::~TagListState() = default;

void TagListState::onStart() {
    QPointer<TagListState> self(this);
    // The zero timer starts the load on the next turn of the event loop, after onStart() has
    // returned. Unlike refreshForce(), this load passes false and so does not force a refresh.
    QTimer::singleShot(0, this, [self] {
        if (self) detach(self->_presenter->loadAuto(false), QStringLiteral("tag list"));
    });
}

QCoro::Task<void> TagListState::refreshForce() { return _presenter->loadAuto(true); }

void TagListState::onGetDataFromCache(const QList<TagGroup>& groups) {
    _groups = groups;
    rebuild();
}

void TagListState::onGetDataFromApi(const QList<TagGroup>& groups) {
    _groups = groups;
    rebuild();
    // Only a list from the API bumps the selection provider. The cache path does not, so a reload
    // caused by refreshTagListProvider sends no further bump from here.
    tag_refresh::bump(tag_refresh::refreshTagsSelectProvider());
}

QList<TagGroupWithListWidget*> TagListState::cards() const {
    return _content ? _content->findChildren<TagGroupWithListWidget*>() : QList<TagGroupWithListWidget*>();
}

// Makes every card anew from _groups instead of updating the old ones. Pointers from cards() are
// therefore valid only until the next rebuild, because the scroll area deletes its former content
// when it receives the new one.
void TagListState::rebuild() {
    _bottom->setLoading(_groupBusy, _tagBusy);
    const bool empty = _groups.isEmpty();
    _empty->setVisible(empty);
    _refresh->setVisible(!empty);
    _content = new QWidget;
    _content->setObjectName(QStringLiteral("tagCards"));
    auto* c = new QVBoxLayout(_content);
    c->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::l, kBottomReserve);
    c->setSpacing(metrics::space::m);
    for (const TagGroup& g : _groups) {
        c->addWidget(new TagGroupWithListWidget({.group = g,
                                                 .onAdd = [this](const TagGroup& x) { _addNewTag(x); },
                                                 .onTagTap = [this](const Tag& t) { _showTagOption(t); },
                                                 .onGroupOption = [this](const TagGroup& x) { _showGroupOption(x); }}));
    }
    // The stretch takes up the spare height, so a few cards stay at the top at their natural size.
    c->addStretch(1);
    // The position must be read before setWidget() replaces the content, and set again afterwards,
    // or each refresh would throw the user back to the top. The first call has no content yet and
    // starts at 0.
    const int pos = _scroll->widget() ? _scroll->verticalScrollBar()->value() : 0;
    _scroll->setWidget(_content);
    _scroll->verticalScrollBar()->setValue(pos);
}

// Without a group the dialog creates one; with a group it starts from that group's name and edits
// it. Whether the text is usable is decided in _doAddNewGroup().
void TagListState::_onSubmitGroup(const std::optional<TagGroup>& group) {
    QPointer<TagListState> self(this);
    openTextFieldAlertDialog(this, group ? S::of().group_edit() : S::of().group_add(),
                             group ? group->name : std::nullopt, S::of().tag_new_group_hint(),
                             [self, group](const QString& text) {
                                 if (self)
                                     detach(self->_doAddNewGroup(group, text), QStringLiteral("tag group submit"));
                             },
                             {.barrierDismissible = true, .maxLength = tag_ops::kGroupNameMaxLength});
}

// The arguments are taken by value because the coroutine outlives the dialog callback that calls
// it; references could dangle once it is suspended.
QCoro::Task<void> TagListState::_doAddNewGroup(std::optional<TagGroup> group, QString text) {
    // Blank text is dropped, and so is a second submission while one is running, since the button
    // stays tappable under its spinner.
    if (text.trimmed().isEmpty() || _groupBusy) co_return;
    QPointer<TagListState> self(this);
    _groupBusy = true;
    _bottom->setLoading(_groupBusy, _tagBusy);
    co_await tag_ops::submitGroup(std::move(group), std::move(text));
    // The pane may have been destroyed during the wait. After this point members are reached
    // through self, and a pane that is gone needs no reset.
    if (!self) co_return;
    self->_groupBusy = false;
    self->_bottom->setLoading(self->_groupBusy, self->_tagBusy);
}

void TagListState::_onDeleteGroup(const TagGroup& group) {
    // Captures the group and not the pane, so a confirmed deletion does not depend on the pane
    // still being there. deleteGroupAsks() decides whether the question comes first.
    auto run = [group] { detach(tag_ops::deleteGroup(group), QStringLiteral("tag group delete")); };
    if (!tag_ops::deleteGroupAsks(group)) {
        run();
        return;
    }
    confirmThen(this, S::of().group_delete(), S::of().tag_option_delete_group_message(), S::of().asset_delete_confirm(),
                run);
}

void TagListState::_addNewTag(const std::optional<TagGroup>& group) {
    QPointer<TagListState> self(this);
    // Three cases must stay apart: the bottom button gives no group id at all, the ungrouped card
    // gives an empty one, and a group's card gives its real id.
    const std::optional<QString> groupId = group ? std::optional<QString>(group->id) : std::nullopt;
    // An add from a card shows a loading dialog; one from the bottom button shows the spinner in
    // that button.
    const bool withDialog = group.has_value();
    // The confirm callback is created before open() returns the route id, so both share this int,
    // and the callback reads it only when the user saves.
    auto route = std::make_shared<int>(0);
    *route = EditTagDialog::open(
        this, {.onConfirm =
                   [self, groupId, withDialog, route](const QString& name, const QColor& color) {
                       if (!self) return;
                       // The edit dialog does not close itself. Its route is closed before the
                       // submission starts, so that a loading dialog does not open on top of it.
                       if (auto* nav = Navigator::of(self)) nav->closeRoute(*route);
                       // The ungrouped card sends an empty group id.
                       detach(self->_doAddNewTag(groupId, name, tag_ops::colorToHex(color), std::nullopt, withDialog),
                              QStringLiteral("tag submit"));
                   },
               .color = tag_ops::proposedColor(group)});
}

// Serves adding, editing and moving alike. Without editTag a new tag is submitted; with it, the
// id, name and colour given here go along with the tag they belong to. A move passes the old name
// and colour with a new group id.
QCoro::Task<void> TagListState::_doAddNewTag(std::optional<QString> groupId, QString name, std::optional<QString> color,
                                             std::optional<Tag> editTag, bool showLoadingDialog) {
    if (name.trimmed().isEmpty()) co_return;
    QPointer<TagListState> self(this);
    RouteHandle loading;
    if (showLoadingDialog) {
        // The global function is meant here; the parameter's name differs only by its missing
        // suffix, and the handle is kept to close the dialog after the wait.
        loading = ::showLoadingDialog(this);
    } else {
        _tagBusy = true;
        _bottom->setLoading(_groupBusy, _tagBusy);
    }
    co_await tag_ops::submitTag(std::move(groupId), std::move(name), std::move(color), std::move(editTag));
    // The dialog is closed before the check of self. The other way round, a pane destroyed during
    // the wait would return early and leave the loading dialog open.
    if (loading.isOpen()) loading.close();
    if (!self) co_return;
    if (self->_tagBusy) {
        self->_tagBusy = false;
        self->_bottom->setLoading(self->_groupBusy, self->_tagBusy);
    }
}

void TagListState::_showGroupOption(const TagGroup& group) {
    // The ungrouped card stands for no stored group, so there is nothing to edit, sort or delete.
    // Its card shows no button either.
    if (group.id.isEmpty()) return;
    QPointer<TagListState> self(this);
    showSimpleOptionsDialog(this, S::of().common_option(), std::nullopt,
                            {{.text = S::of().common_edit(),
                              .onTap =
                                  [self, group] {
                                      if (self) self->_onSubmitGroup(group);
                                  }},
                             {.text = S::of().tag_group_sort(),
                              .onTap =
                                  [self] {
                                      if (self) tag_screens::openGroupSort(self);
                                  }},
                             {.text = S::of().common_delete(),
                              .onTap =
                                  [self, group] {
                                      if (self) self->_onDeleteGroup(group);
                                  }},
                             {.text = S::of().category_option_stat(), .onTap = [self, group] {
                                  if (self) tag_screens::openStatOfGroup(self, group);
                              }}});
}

// The choices run after the dialog has been answered, so each works on its own copy of the tag and
// checks the pane first. Editing and moving both go through _doAddNewTag() with the loading
// dialog; archiving and deleting ask first and then call tag_ops directly.
void TagListState::_showTagOption(const Tag& tag) {
    QPointer<TagListState> self(this);
    showSimpleOptionsDialog(
        this, S::of().common_option(), std::nullopt,
        {{.text = S::of().common_edit(),
          .onTap =
              [self, tag] {
                  if (!self) return;
                  tag_screens::editTag(self, tag, [self, tag](const QString& name, const QString& hex) {
                      if (self)
                          detach(self->_doAddNewTag(tag.groupid, name, hex, tag, true), QStringLiteral("tag edit"));
                  });
              }},
         {.text = S::of().common_sort(),
          .onTap =
              [self, tag] {
                  if (self) tag_screens::openTagSort(self, tag.groupid);
              }},
         {.text = S::of().tag_option_change_group(),
          .onTap =
              [self, tag] {
                  if (!self) return;
                  QSet<QString> exclude;
                  // The tag's present group is left out of the choice. A tag without a group
                  // excludes nothing, so every stored group is offered.
                  if (tag.groupid) exclude.insert(*tag.groupid);
                  SelectTagGroupWidget::open(self, exclude, [self, tag](const TagGroup& g) {
                      if (self)
                          detach(self->_doAddNewTag(g.id, tag.name, tag.color, tag, true), QStringLiteral("tag move"));
                  });
              }},
         {.text = S::of().common_archive(),
          .onTap =
              [self, tag] {
                  if (!self) return;
                  // The confirmed action captures only the tag, so archiving still runs if the
                  // pane has gone by then.
                  confirmThen(self, S::of().common_archive(), S::of().tag_option_archive_message(),
                              QStringLiteral("确定"),
                              [tag] { detach(tag_ops::archiveTag(tag), QStringLiteral("tag archive")); });
              }},
         deleteTagChoice(self.data(), tag),
         tagStatChoice(self.data(), tag)});
}

// ---- archived pane ----

ArchiveTagPage::ArchiveTagPage(QWidget* parent) : BasePage(parent) {
    setObjectName(QStringLiteral("tagArchivePane"));
    _presenter = new TagManagePresenterImpl(2, this, this);
    _col = new QVBoxLayout(this);
    _col->setContentsMargins(0, 0, 0, 0);
    // This pane has its own provider, so a bump of refreshTagListProvider alone does not reload
    // it.
    _counter = tag_refresh::refreshArchiveTagProvider().watch(this, [this] { _presenter->loadFromCache(); });
    rebuild();
}

ArchiveTagPage::~ArchiveTagPage() = default;

void ArchiveTagPage::onStart() {
    QPointer<ArchiveTagPage> self(this);
    QTimer::singleShot(0, this, [self] {
        // Only the cache is read here; this pane starts no load from the API, unlike the normal
        // pane's onStart().
        if (self) self->_presenter->loadFromCache();
    });
}

void ArchiveTagPage::onGetDataFromCache(const QList<TagGroup>& groups) {
    _groups = groups;
    // Groups alone do not make the pane non-empty: three groups without a single tag still show
    // the hint, and one tag in any of them is enough to show cards.
    _isEmpty = true;
    for (const TagGroup& g : groups)
        if (g.tags && !g.tags->isEmpty()) _isEmpty = false;
    rebuild();
}

QList<TagGroupWithListWidget*> ArchiveTagPage::cards() const {
    return _content ? _content->findChildren<TagGroupWithListWidget*>() : QList<TagGroupWithListWidget*>();
}

void ArchiveTagPage::rebuild() {
    kit::clearLayout(_col);
    // Reset at once, because the path for the empty list returns without new content. cards() then
    // answers with an empty list instead of searching the content that was just cleared.
    _content = nullptr;
    if (_isEmpty) {
        auto* empty = new EmptyListHintWidget({.title = S::of().common_no_data()});
        empty->setObjectName(QStringLiteral("tagArchiveEmpty"));
        _col->addWidget(empty, 1);
        return;
    }
    auto* scroll = newScroll();
    _content = new QWidget;
    auto* c = new QVBoxLayout(_content);
    c->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::l);
    c->setSpacing(metrics::space::m);
    for (const TagGroup& g : _groups) {
        // Groups without tags get no card here, while the normal pane shows them so that a tag can
        // be added. With neither onAdd nor onGroupOption set, these cards have no add chip and no
        // button.
        if (!g.tags || g.tags->isEmpty()) continue;
        c->addWidget(
            new TagGroupWithListWidget({.group = g, .onTagTap = [this](const Tag& t) { _showArchivedOption(t); }}));
    }
    c->addStretch(1);
    scroll->setWidget(_content);
    _col->addWidget(scroll, 1);
}

// Offers editing, deletion, restoring and statistics, but no sorting or moving. Restoring makes
// the same tag_ops::archiveTag() call that the normal pane archives with, and asks nothing first.
void ArchiveTagPage::_showArchivedOption(const Tag& tag) {
    QPointer<ArchiveTagPage> self(this);
    showSimpleOptionsDialog(
        this, S::of().common_option(), std::nullopt,
        {{.text = S::of().common_edit(),
          .onTap =
              [self, tag] {
                  if (!self) return;
                  tag_screens::editTag(self, tag, [self, tag](const QString& name, const QString& hex) {
                      // The coroutine lambda captures nothing and gets its values as parameters,
                      // which are copied into the coroutine's frame. Captures would live in the
                      // temporary lambda object, which is gone by the time the coroutine resumes.
                      detach(
                          [](QPointer<ArchiveTagPage> page, Tag tag, QString name, QString color) -> QCoro::Task<void> {
                              // A page that is already gone only costs the loading dialog; the
                              // edit is submitted all the same.
                              RouteHandle loading = page ? ::showLoadingDialog(page) : RouteHandle();
                              co_await tag_ops::submitTag(tag.groupid, name, color, tag);
                              if (loading.isOpen()) loading.close();
                          }(self, tag, name, hex),
                          QStringLiteral("archived tag edit"));
                  });
              }},
         deleteTagChoice(self.data(), tag),
         {.text = S::of().common_archive_undo(),
          .onTap = [tag] { detach(tag_ops::archiveTag(tag), QStringLiteral("tag restore")); }},
         tagStatChoice(self.data(), tag)});
}

// ---- the page ----

TagManagePage::TagManagePage(QWidget* parent) : BasePage(parent) {
    setObjectName(QStringLiteral("tagManagePage"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    QList<CupertinoSegItem*> items{new CupertinoSegItem({.text = S::of().tag_status_normal()}),
                                   new CupertinoSegItem({.text = S::of().tag_status_archive()})};
    // The order of the segments is the pane number: 0 for the tags in use, 1 for the archived
    // ones. setPane() relies on it.
    _segments = new SlidingSegmentedControl(items, 0, [this](int i) { setPane(i); });
    _segments->setObjectName(QStringLiteral("tagPaneSegments"));
    _refreshButton =
        new ZVRefreshAppBarButton({.onRefresh = [this] { detach(refresh(), QStringLiteral("tag manager refresh")); }});
    auto* help = new ZVBarIconButton(
        {.glyph = glyphOf(QStringLiteral("ic_help_outline.svg")), .tooltip = S::of().common_help(), .onTap = [this] {
             // Looked up at each tap; when no address is configured, the tap does nothing.
             const QString url = AppConfig::string("links.tags_help_url");
             if (!url.isEmpty()) GotoHandler::instance().open(this, url);
         }});
    help->setObjectName(QStringLiteral("tagHelp"));
    col->addWidget(new ZVAppBar({.title = S::of().tag_manage_title(),
                                 .titleWidget = _segments,
                                 .actions = {_refreshButton, help},
                                 .withDivider = false,
                                 .centerTitle = true}));
    _stack = new QStackedWidget;
    // Only the normal pane exists from the start. The archive pane is left out until setPane()
    // first needs it.
    _normal = new TagListState;
    _stack->addWidget(_normal);
    col->addWidget(_stack, 1);
}

void TagManagePage::setPane(int pane) {
    _pane = pane;
    // The archive pane is created on the first switch to it and then kept in the stack, so
    // returning to it does not build or load it again. Any number other than 1 shows the normal
    // pane.
    if (pane == 1 && !_archive) {
        _archive = new ArchiveTagPage;
        _stack->addWidget(_archive);
    }
    _stack->setCurrentIndex(pane == 1 ? _stack->indexOf(_archive) : _stack->indexOf(_normal));
    // Keeps the segment in step when setPane() is called from elsewhere than a tap on it.
    _segments->setSelected(pane);
}

// Whichever pane is visible, the forced load runs on the normal one. The button shows the busy
// state until that load is done, and self is checked then because the page may have been closed
// during the wait.
QCoro::Task<void> TagManagePage::refresh() {
    QPointer<TagManagePage> self(this);
    _refreshButton->updateRefreshState(true);
    if (_normal) co_await _normal->refreshForce();
    if (self) self->_refreshButton->updateRefreshState(false);
}

void TagManagePage::show(const QWidget* context) { gotoPage(context, new TagManagePage, QStringLiteral("tag_manage")); }

namespace tag_screens {

// On the desktop the sort page opens as a dialog, elsewhere as a page of its own; the flag tells
// it which of the two it is in.
void openGroupSort(const QWidget* context) {
    if (Responsive::isDesktop(context))
        openSheet(context, [] { return new TagGroupSortPage(true); }, {.showAsDialog = true});
    else
        gotoPage(context, new TagGroupSortPage(false));
}

void openTagSort(const QWidget* context, const std::optional<QString>& groupId) {
    // The group id is captured by value, so the builder does not depend on the caller's reference.
    if (Responsive::isDesktop(context))
        openSheet(context, [groupId] { return new TagSortPage(groupId, true); }, {.showAsDialog = true});
    else
        gotoPage(context, new TagSortPage(groupId, false));
}

// Deleting takes two steps: the question, then the dialog for the confirm code, which receives
// onConfirmed. If the context is destroyed between them, the second dialog does not open and
// nothing is deleted.
void askDeleteTag(const QWidget* context, std::function<void()> onConfirmed) {
    QPointer<QWidget> ctx(const_cast<QWidget*>(context));
    confirmThen(context, S::of().tag_option_delete_tag(), S::of().tag_option_delete_tag_message(),
                S::of().asset_delete_confirm(), [ctx, onConfirmed] {
                    if (ctx) showConfirmCodeDialog(ctx, onConfirmed);
                });
}

// Both panes edit through this function. It closes the dialog first, then passes on the name and
// the colour as hex text, the form tag_ops::submitTag() is given. If the context is gone when the
// user saves, the edit is dropped.
void editTag(QWidget* context, const Tag& tag, std::function<void(const QString&, const QString&)> onConfirm) {
    QPointer<QWidget> ctx(context);
    auto route = std::make_shared<int>(0);
    *route = EditTagDialog::open(
        context, {.tag = tag, .onConfirm = [ctx, route, onConfirm](const QString& name, const QColor& color) {
                      if (!ctx) return;
                      if (auto* nav = Navigator::of(ctx)) nav->closeRoute(*route);
                      onConfirm(name, tag_ops::colorToHex(color));
                  }});
}

void openStatOfTag(const QWidget* context, const Tag& tag) {
    // The statistics screen is reached through a function that may not be set; calling an empty
    // std::function would throw, so a toast answers instead.
    if (statDoors().tag)
        statDoors().tag(context, tag);
    else
        functions::toast(S::of().not_support());
}

void openStatOfGroup(const QWidget* context, const TagGroup& group) {
    // The door for groups is separate from the one for tags, so each is tested on its own.
    if (statDoors().tagGroup)
        statDoors().tagGroup(context, group);
    else
        functions::toast(S::of().not_support());
}

} // namespace tag_screens
