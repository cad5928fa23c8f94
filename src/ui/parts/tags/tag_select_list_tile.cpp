/*
 * Draws a pressable row with a title, the chosen tags as chips and an optional arrow; a tap opens
 * the chooser. The tile's own copy of the tags fills the chips and presets the chooser. Each tick
 * comes back through onChange, which updates that copy and the chips before the owner is told, so
 * confirming only has to close the route.
 */
#include "ui/parts/tags/tag_select_list_tile.h"

#include "generated/s.h"
#include "ui/base/base.h"
#include "ui/base/clear_layout.h"
#include "ui/base/navigator.h"
#include "ui/parts/tags/select/bill_tags_select_widget.h"
#include "ui/parts/tags/tag_widget.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/wrap_layout.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

SelectTagsListTile::SelectTagsListTile(Options o, QWidget* parent) : PressableWidget(parent), _o(std::move(o)) {
    setObjectName(QStringLiteral("selectTagsTile"));
    _tags = _o.tags;
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The same radius as the background in paintEvent, so ring and card corners match.
    setRing({.radius = double(metrics::radius::m)});
    connect(this, &QAbstractButton::clicked, this, &SelectTagsListTile::openChooser);
    setAccessibleName(_o.title.value_or(S::of().tag()));
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::m, metrics::space::m);
    h->setSpacing(metrics::space::m);
    h->addWidget(themedLabel(_o.title.value_or(S::of().tag()), textformat::body, false));
    _chips = new QWidget(this);
    _wrap = new ZVWrapLayout(metrics::space::xs, metrics::space::xs, _chips);
    _wrap->setContentsMargins(0, 0, 0, 0);
    // The stretch of 1 gives the chips the spare width, which keeps the arrow at the far end.
    h->addWidget(_chips, 1);
    if (_o.showArrow) h->addWidget(buildArrowIndicator(this));
    rebuildChips();
}

// Does not call onChange, so an owner can set tags from outside without being notified of its own
// change.
void SelectTagsListTile::setTags(const QList<Tag>& tags) {
    _tags = tags;
    rebuildChips();
}

void SelectTagsListTile::rebuildChips() {
    // The chips are rebuilt from nothing; without clearing, the old ones would stay beside the
    // new.
    kit::clearLayout(_wrap);
    for (const Tag& t : _tags)
        _wrap->addWidget(new TagWidget({.tag = t, .size = 2, .style = 2}));
    // Chips may now wrap onto more or fewer lines, so the parent layout is told to ask for the
    // size again.
    _chips->updateGeometry();
}

void SelectTagsListTile::openChooser() {
    // The callbacks below may run after the tile is gone, so they hold a guarded pointer and test
    // it first.
    QPointer<SelectTagsListTile> self(this);
    // The route id is known only once open returns, but onConfirm is built before that. Both share
    // this int, so the callback reads the id stored later.
    auto route = std::make_shared<int>(0);
    *route = BillTagsSelectWidget::open(this, {.initTags = _tags,
                                               .onConfirm =
                                                   [self, route] {
                                                       if (self)
                                                           if (auto* nav = Navigator::of(self)) nav->closeRoute(*route);
                                                   },
                                               .onChange =
                                                   [self](const QList<Tag>& tags) {
                                                       if (!self) return;
                                                       self->setTags(tags);
                                                       if (self->_o.onChange) self->_o.onChange(self->_tags);
                                                   },
                                               .showStatus = _o.showStatus});
    if (_o.onClick) _o.onClick();
}

void SelectTagsListTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), metrics::radius::m, metrics::radius::m);
    p.fillPath(path, AppTheme::current().cardColor);
    paintFocusRing(p);
}
