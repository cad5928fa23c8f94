#pragma once

#include "ui/icons/icon_view.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/text/themed_label.h"

#include <QtCore/QMargins>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

// Small pieces that form pages share.
namespace page_parts {

// The trailing part of a choice row: its value in the format, then the chevron. label is set to
// the value's label, for the page to fill.
inline QWidget* valueWithArrow(QLabel*& label, const TextFormat& f) {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(metrics::space::xs);
    label = themedLabel(QString(), f, false);
    row->addWidget(label);
    row->addWidget(new IconView({.glyph = QStringLiteral("chevron_right"), .size = metrics::size::icon}));
    return box;
}

// The page's primary scroll area (the one a tap on its bar scrolls to the top), added to the
// page's column with all the spare height; gives the column of rows inside it.
inline QVBoxLayout* primaryScrollColumn(QVBoxLayout* page, const QMargins& margins) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QString::fromLatin1(ZVAppBar::kPrimaryScrollName));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    // No Tab stop of its own (it would have no name): Tab reaches the controls inside, and the
    // scroll keys they leave come up to it.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* body = new QWidget;
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(margins);
    v->setSpacing(0);
    scroll->setWidget(body);
    page->addWidget(scroll, 1);
    return v;
}

} // namespace page_parts
