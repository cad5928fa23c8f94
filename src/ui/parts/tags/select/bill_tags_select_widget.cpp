/*
 * Lets the user pick tags for a bill: a search field with an add row, an optional status switch
 * and the tags as chips by group. TagSelectLogic holds the data and the selection; the widgets
 * send it searches, toggles and quick adds, and its changed signal makes rebuildGroups redraw from
 * its state. Loading starts in onStart and again whenever the tag refresh provider reports. Opened
 * through open, which also supplies a closing action for the save button.
 */
#include "ui/parts/tags/select/bill_tags_select_widget.h"

#include "generated/composed_texts.h"
#include "generated/s.h"
#include "logic/doors/picker_doors.h"
#include "ui/base/base.h"
#include "ui/base/clear_layout.h"
#include "ui/base/navigator.h"
#include "ui/icons/icon_set.h"
#include "ui/icons/icon_view.h"
#include "ui/parts/tags/select/tag_select_logic.h"
#include "ui/parts/tags/tag_dialog_frame.h"
#include "ui/parts/tags/tag_ops_logic.h"
#include "ui/parts/tags/tag_refresh_provider.h"
#include "ui/parts/tags/tag_widget.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/activity_indicator.h"
#include "ui/widget/cupertino_segmented_control_item_widget.h"
#include "ui/widget/dialog/zv_dialog_react.h"
#include "ui/widget/elided_label.h"
#include "ui/widget/listtile/zv_tap_row.h"
#include "ui/widget/sheet/sheet_parts.h"
#include "ui/widget/sliding_segmented_control.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/wrap_layout.h"
#include "utils/crash/detach.h"

#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace bill_tags_select_widget {
constexpr int kSearchDelayMs = 200;
constexpr int kChipGap = metrics::space::s;

// Takes the frame away and lets the sheet's background show through. The colours are set in the
// theme watcher so that they follow a theme change.
void styleField(QLineEdit* f) {
    f->setFrame(false);
    AppTheme::watch(f, [f] {
        const ThemeData& t = AppTheme::current();
        f->setFont(fontOf(textformat::body));
        QPalette pal = f->palette();
        pal.setColor(QPalette::Text, colorOf(textformat::body));
        pal.setColor(QPalette::Base, Qt::transparent);
        pal.setColor(QPalette::PlaceholderText, t.hintColor);
        f->setPalette(pal);
    });
}
} // namespace bill_tags_select_widget

using namespace bill_tags_select_widget;

// Knows nothing of tags or loading: it reports search and submit through the options, and its
// owner tells it through setCanAdd and setSubmitting what to show.
TagSearchWidget::TagSearchWidget(Options o, QWidget* parent) : QWidget(parent), _o(std::move(o)) {
    setObjectName(QStringLiteral("tagSearch"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* fieldRow = new QWidget(this);
    auto* h = new QHBoxLayout(fieldRow);
    h->setContentsMargins(metrics::space::l, metrics::space::s, metrics::space::l, metrics::space::s);
    _field = new QLineEdit(fieldRow);
    _field->setObjectName(QStringLiteral("tagSearchField"));
    _field->setMaxLength(tag_ops::kTagNameMaxLength);
    _field->setPlaceholderText(S::of().tag_search_hint());
    _field->setAccessibleName(S::of().tag_search_hint());
    styleField(_field);
    h->addWidget(_field, 1);
    _spinner = new ActivityIndicator(metrics::size::spinner, fieldRow);
    _spinner->hide();
    h->addWidget(_spinner);
    col->addWidget(fieldRow);

    _addRow = new ZVTapRow(this);
    _addRow->setObjectName(QStringLiteral("tagSearchAdd"));
    _addRow->setBottomLine(true);
    _addRow->setBackground(QColor(Qt::transparent));
    auto* ah = new QHBoxLayout(_addRow);
    ah->setContentsMargins(metrics::space::l, metrics::space::s, metrics::space::l, metrics::space::s);
    ah->setSpacing(metrics::space::s);
    const auto tagIcon = IconSet::asset(QStringLiteral("tag_.svg"));
    // If the asset is not found the icon gets an empty glyph, and the row still works.
    ah->addWidget(new IconView({.glyph = tagIcon ? tagIcon->glyph : QString(),
                                .size = metrics::size::icon,
                                .role = QStringLiteral("secondary")}));
    _addText = new ElidedLabel;
    bindText(_addText, textformat::body.in(TextColor::Accent));
    ah->addWidget(_addText, 1);
    _addRow->setOnTap([this] {
        // The text is read at the time of the tap and not taken from the label, which holds a
        // composed sentence.
        if (_o.onSubmit) _o.onSubmit(trimmedText());
    });
    _addRow->hide();
    col->addWidget(_addRow);

    _debounce = new QTimer(this);
    // Single shot, and started anew by each change, so a search waits for a pause in typing.
    // Changes at 0, 100 and 150 ms lead to one search at 350 ms.
    _debounce->setSingleShot(true);
    _debounce->setInterval(kSearchDelayMs);
    connect(_debounce, &QTimer::timeout, this, [this] {
        // Reports only if the field still holds the text that the timer was started for.
        if (trimmedText() == _pending && _o.onSearch) _o.onSearch(_pending);
    });
    connect(_field, &QLineEdit::textChanged, this, [this] {
        // The add row follows the typing at once; only the search is delayed.
        refreshAddRow();
        _startSearch();
    });
}

QString TagSearchWidget::trimmedText() const { return _field->text().trimmed(); }

void TagSearchWidget::_startSearch() {
    // Trimmed, so "ab" and "ab " search for the same text.
    _pending = trimmedText();
    _debounce->start();
}

// Called by the owner when its data changes, so the row can appear or go without the text
// changing.
void TagSearchWidget::setCanAdd(bool canAdd) {
    _canAdd = canAdd;
    refreshAddRow();
}

void TagSearchWidget::setSubmitting(bool submitting) { _spinner->setVisible(submitting); }

void TagSearchWidget::clearAndSearch() {
    _field->clear();
    // clear() sends textChanged only if there was text, so the search is started here as well.
    // After a change both calls share one timer and give one search.
    _startSearch();
}

// Needs both the owner's permission and some text other than spaces. The label is left alone while
// the row is hidden.
void TagSearchWidget::refreshAddRow() {
    const QString t = trimmedText();
    const bool shown = _canAdd && !t.isEmpty();
    if (shown) {
        const QString text = ComposedTexts::tagSearchAddRow(t);
        _addText->setFullText(text);
        // The label may cut a long text short; the accessible name keeps it whole.
        _addRow->setAccessibleName(text);
    }
    _addRow->setVisible(shown);
}

// A title over wrapped chips for one group. It is a snapshot of the selection at construction: the
// chips are not updated later but replaced by a new block.
TagGroupForSelectWidget::TagGroupForSelectWidget(const TagGroup& group, std::function<void(const Tag&)> onTap,
                                                 const QList<Tag>& selectedTags, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("tagGroupForSelect"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::l, 0);
    col->setSpacing(metrics::space::s);
    col->addWidget(themedLabel(tag_ops::groupTitle(group), textformat::bodySmall.in(TextColor::Main).bold(), false));
    auto* chips = new QWidget(this);
    auto* wrap = new ZVWrapLayout(kChipGap, kChipGap, chips);
    wrap->setContentsMargins(0, 0, 0, 0);
    // A group without a tag list gives a block with no chips.
    for (const Tag& t : group.tags.value_or(QList<Tag>())) {
        // Each handler holds its own copy of the tag and the callback, since the arguments do not
        // outlive the constructor. A selected tag gets style 3, another one 4.
        wrap->addWidget(new TagWidget(
            {.tag = t, .onTap = [onTap, t] { onTap(t); }, .size = 2, .style = selectedTags.contains(t) ? 3 : 4}));
    }
    col->addWidget(chips);
}

QList<TagWidget*> TagGroupForSelectWidget::chips() const { return findChildren<TagWidget*>(); }

BillTagsSelectWidget::BillTagsSelectWidget(Options o, QWidget* parent) : BasePage(parent), _o(std::move(o)) {
    setObjectName(QStringLiteral("billTagsSelect"));
    setMinimumWidth(metrics::size::minSheetWidth);
    // Created before the controls, because their callbacks and the connection below use it. Being
    // a child, it goes with this widget.
    _logic = new TagSelectLogic({.initTags = _o.initTags,
                                 .showStatus = _o.showStatus,
                                 .writeSelection = _o.writeSelection,
                                 .onChange = _o.onChange},
                                this);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    // The title is a row of its own so that the loading spinner can sit next to the text.
    auto* titleRow = new QWidget;
    auto* th = new QHBoxLayout(titleRow);
    th->setContentsMargins(0, 0, 0, 0);
    th->setSpacing(metrics::space::s);
    th->addWidget(themedLabel(S::of().tag(), textformat::titleLarge.withWeight(600), false));
    _loading = new ActivityIndicator(metrics::size::spinner);
    _loading->hide();
    th->addWidget(_loading);
    th->addStretch(1);
    QList<ActionItem> actions{
        {.text = S::of().common_manage(),
         .onPressed =
             [this] {
                 if (pickerDoors().tagManager) pickerDoors().tagManager(this);
             }},
        {.text = S::of().common_save(),
         .onPressed =
             [this] {
                 // Save does nothing but call this hook. The selection itself goes out through the
                 // options handed to the logic above.
                 if (_o.onConfirm) _o.onConfirm();
             },
         .highlighted = true},
    };
    col->addWidget(new SheetTitleWidget({.title = S::of().tag(), .titleWidget = titleRow, .actions = actions}));

    // Without showStatus there is no switch, and _status is not set here.
    if (_o.showStatus) {
        QList<CupertinoSegItem*> items{new CupertinoSegItem({.text = S::of().tag_status_normal()}),
                                       new CupertinoSegItem({.text = S::of().tag_status_archive()})};
        _status = new SlidingSegmentedControl(
            items, 0, [this](int i) { _logic->setShownStatus(i == 0 ? 1 : 2, _search->trimmedText()); });
        _status->setObjectName(QStringLiteral("tagStatusSegments"));
        auto* holder = new QWidget;
        auto* sh = new QHBoxLayout(holder);
        sh->setContentsMargins(metrics::space::l, metrics::space::s, metrics::space::l, 0);
        sh->addWidget(_status);
        col->addWidget(holder);
    }

    _search =
        new TagSearchWidget({.onSearch = [this](const QString& k) { _logic->loadData(k); },
                             .onSubmit =
                                 [this](const QString& text) {
                                     // A second tap while an add is still running is dropped, so
                                     // the same tag is not sent twice.
                                     if (_logic->submitting() || text.isEmpty()) return;
                                     QPointer<BillTagsSelectWidget> self(this);
                                     detach(
                                         [](QPointer<BillTagsSelectWidget> self, QString text) -> QCoro::Task<void> {
                                             co_await self->_logic->quickAdd(text);
                                             // The sheet may have been closed during the wait,
                                             // hence the check before touching it.
                                             if (self) self->_search->clearAndSearch();
                                         }(self, text),
                                         QStringLiteral("tag quick add"));
                                 }});
    col->addWidget(_search);

    _groupsBox = new QWidget;
    _groupsBox->setObjectName(QStringLiteral("tagGroups"));
    _groups = new QVBoxLayout(_groupsBox);
    _groups->setContentsMargins(0, 0, 0, 0);
    _groups->setSpacing(0);
    col->addWidget(_groupsBox);
    // Takes up the spare height, so the groups stay at the top.
    col->addStretch(1);

    // The one path from the logic to the screen: spinners, add row and chips are all refreshed
    // there.
    connect(_logic, &TagSelectLogic::changed, this, [this] { rebuildGroups(); });
    // A refresh loads without a search text, whatever the field holds.
    _counter = tag_refresh::refreshTagsSelectProvider().watch(this, [this] { _logic->loadData(std::nullopt); });
}

BillTagsSelectWidget::~BillTagsSelectWidget() = default;

void BillTagsSelectWidget::onStart() {
    QPointer<BillTagsSelectWidget> self(this);
    // The first load waits for the next turn of the event loop. The timer is tied to this widget
    // and does not fire once it is gone.
    QTimer::singleShot(0, this, [self] {
        if (self) self->_logic->loadData(std::nullopt);
    });
}

// Looks at direct children only, which is where rebuildGroups puts the blocks.
QList<TagGroupForSelectWidget*> BillTagsSelectWidget::groupBlocks() const {
    return _groupsBox->findChildren<TagGroupForSelectWidget*>(Qt::FindDirectChildrenOnly);
}

void BillTagsSelectWidget::rebuildGroups() {
    _loading->setVisible(_logic->loading());
    _search->setSubmitting(_logic->submitting());
    _search->setCanAdd(_logic->canAdd());
    // The blocks are replaced and not updated, so pointers from an earlier groupBlocks() or
    // chips() call must not be kept.
    kit::clearLayout(_groups);
    for (const TagGroup& g : _logic->groups()) {
        // A group with no tags would leave a bare title, so it is skipped.
        if (!g.tags || g.tags->isEmpty()) continue;
        _groups->addWidget(new TagGroupForSelectWidget(
            g, [this](const Tag& t) { _logic->toggle(t); }, _logic->selection(), _groupsBox));
    }
    if (_logic->hasAnyTag()) _groups->addSpacing(metrics::space::m);
    // The height may have changed with the chips, so the surrounding layout is told to ask again.
    updateGeometry();
}

int BillTagsSelectWidget::open(const QWidget* context, Options o) {
    // The closing action is made before the chooser exists, because the options are moved into its
    // constructor. It shares this pointer, which is filled in right after. Once the chooser is
    // destroyed the pointer reads null and the action does nothing.
    auto holder = std::make_shared<QPointer<QWidget>>();
    // Only a caller without its own onConfirm gets the closing action; one that sets it must close
    // the sheet itself.
    if (!o.onConfirm) {
        o.onConfirm = [holder] {
            if (*holder)
                if (auto* nav = Navigator::of(*holder)) nav->closeRouteOf(*holder);
        };
    }
    auto* chooser = new BillTagsSelectWidget(std::move(o));
    *holder = chooser;
    return tag_ops_view::present(context, chooser, QStringLiteral("tags_select"));
}
