/*
 * Builds a sheet with a header, a hint and two options for the image region. The stored choice is
 * read once, while the sheet is built, to place the check mark. A tap writes the new choice and
 * closes the route holding the sheet, so the mark is not moved afterwards.
 */
#include "ui/widget/image/image_location_sheet.h"

#include "generated/s.h"
#include "ui/base/navigator.h"
#include "ui/icons/icon_view.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/sheet/sheet_parts.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/zv_option_item.h"
#include "utils/image_host_config.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

ImageLocationSheet::ImageLocationSheet(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("imageLocationSheet"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, metrics::space::l);
    col->setSpacing(0);
    col->addWidget(buildSimpleSheetHeaderWidget(S::of().location_title()));
    QLabel* hint = themedLabel(S::of().location_hint(), textformat::caption);
    hint->setObjectName(QStringLiteral("imageLocationHint"));
    hint->setContentsMargins(metrics::space::l, metrics::space::l, metrics::space::l, metrics::space::m);
    col->addWidget(hint);
    const bool overseas = ImageHostConfig::isOverseas();
    QPointer<ImageLocationSheet> self(this);
    // The row helper runs only inside this constructor and may capture by reference. The tap
    // handler outlives it and so copies what it needs: the guarded pointer and the value to store.
    auto row = [&](const QString& title, bool marked, bool value) {
        // The unmarked row gets an empty widget of the same size, so both rows are laid out alike.
        QWidget* mark = marked ? static_cast<QWidget*>(new IconView({.glyph = QStringLiteral("check"),
                                                                     .size = metrics::size::icon,
                                                                     .role = QStringLiteral("secondary")}))
                               : new QWidget;
        mark->setFixedSize(metrics::size::icon, metrics::size::icon);
        auto* item = new OptionItem(title, mark, {.onTap = [self, value] {
                                        // Stored before closing, so the choice is kept even when
                                        // the sheet is gone or no navigator is found.
                                        ImageHostConfig::updateLocation(value);
                                        if (self)
                                            if (auto* nav = Navigator::of(self)) nav->closeRouteOf(self);
                                    }});
        item->setAccessibleName(title);
        col->addWidget(item);
        return item;
    };
    _china = row(S::of().location_option_china(), !overseas, false);
    _china->setObjectName(QStringLiteral("locationChina"));
    _overseas = row(S::of().location_option_overseas(), overseas, true);
    _overseas->setObjectName(QStringLiteral("locationOverseas"));
}
