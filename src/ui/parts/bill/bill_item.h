#pragma once

#include "bean/bill.h"
#include "ui/base/accessibility.h"
#include "ui/parts/bill/bill_item_logic.h"
#include "ui/parts/bill/bill_item_paint.h"
#include "ui/theme/metrics.h"
#include "ui/widget/button/pressable_widget.h"
#include "ui/widget/list/row_painter.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QWidget>
#include <functional>
#include <memory>
#include <optional>

class AbsBillGroup;
class Asset;
class BillListModel;
class ImportBill;
struct BillListRow;
template <class T>
class StateProvider;

namespace bill_item {

// What a row shows and does besides its bill.
struct RowOptions {
    std::shared_ptr<const Asset> asset; // inside an account's list: the book label may show
    std::optional<bool> border;         // all four corners rounded (true) or square (false); none: by group end
    bool canClick = true;
    bool fullDate = false;
    bool showDate = false;
    bool withDivider = true;
    bool withPrefixDot = true;
    bool editable = true; // passed to the detail sheet
    // Corners by position in a short list: top only, bottom only (linked bills).
    bool roundTop = false;
    bool roundBottom = false;
    // Selection mode: set onCheckClicked; onPreCheckClicked may refuse a toggle.
    std::function<void(const Bill&)> onCheckClicked;
    std::function<bool(const Bill&)> onPreCheckClicked;
    bool isChecked = false;
    bool isMainListBatch = false;
};

// Opens a listed bill: a pack of several records opens its pack page (billDoors().packPage;
// nothing until it is installed), any other bill the detail sheet.
void openBill(const QWidget* context, const Bill& listed, bool editable, bool withBindBills = true);

} // namespace bill_item

// Watches the three display switches; a change repaints the host, never re-measures it.
class BillRowSwitchWatcher {
public:
    explicit BillRowSwitchWatcher(QObject* owner, std::function<void()> onChange);
    BillRowSwitches switches() const;

private:
    std::shared_ptr<StateProvider<bool>> _remarkFirst, _fullCategory, _showIcon;
};

// Pictures for painted rows: what the image cache holds now; a missing one is asked for once and
// the hosts repaint when it comes.
class BillRowImages : public QObject {
    Q_OBJECT
public:
    explicit BillRowImages(QObject* parent = nullptr) : QObject(parent) {}
    QImage image(const QString& url, QSize logicalSize, qreal dpr);
    bill_item_paint::ImageSource source(qreal dpr);

signals:
    void arrived();

private:
    // A local file (an absolute path), decoded on a worker.
    QImage localImage(const QString& path, QSize pixels);
    QSet<QString> _pending;
    QSet<QString> _failed;
    QHash<QString, QImage> _local;
};

// The rows of a BillListModel: group headers, bill rows and pack rows, painted (no widget per row).
class BillItemDelegate : public QStyledItemDelegate, public kit::RowSpeech {
    Q_OBJECT
public:
    struct Options {
        bool showDate = false;
        bool fullDate = false;
        bool canClick = true;
        bool withPrefixDot = true;
        bool editable = true;
        bool inAssetList = false;
    };
    // A model other than BillListModel hands its flat rows' bills under this role, as the
    // address of a Bill (quintptr) that lives while the row does; its last row ends the card.
    static constexpr int BillPointerRole = Qt::UserRole + 64;
    // Between a row's box and its card; what sits above the rows lines up with the cards by it.
    static constexpr int kCardInset = rowpaint::kCardInset;
    static QVariant billPointer(const Bill& bill) { return QVariant::fromValue(reinterpret_cast<quintptr>(&bill)); }

    explicit BillItemDelegate(QObject* parent = nullptr) : BillItemDelegate(Options{}, parent) {}
    explicit BillItemDelegate(Options o, QObject* parent = nullptr);

    // Selection mode of the list: rows start with a check box in the state isChecked gives and
    // take no tap of their own; a change only repaints.
    struct Selection {
        bool on = false;
        std::function<bool(const Bill&)> isChecked;
        bool mainListBatch = false;
    };
    void setSelection(Selection s);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // A row's name for screen readers: what the row shows.
    QString spokenText(const QModelIndex& index) const override;

    // A tap on an item row of the model (RefreshListView's onItemClick).
    void onItemClick(const QWidget* context, const BillListModel& model, int row) const;
    // What a bill row of the model shows now.
    BillRowContent contentOf(const BillListRow& row) const;

    int repaintCount() const { return _repaints; }

private:
    void repaintViews();

    Options _o;
    Selection _selection;
    BillRowSwitchWatcher _switches;
    BillRowImages* _images = nullptr;
    mutable QList<QPointer<QWidget>> _views;
    int _repaints = 0;
};

// One bill row as a widget (short lists: linked bills, the display settings' sample row).
class BillItemWidget : public PressableWidget {
    Q_OBJECT
public:
    BillItemWidget(int index, Bill bill, bill_item::RowOptions o = {}, QWidget* parent = nullptr);

    // The bill drawn: a pack of one record draws that record.
    const Bill& bill() const;
    const bill_item::RowOptions& options() const { return _o; }
    int index() const { return _index; }
    BillRowContent content() const;
    // Replaces the tap (the linked bills open nested sheets).
    void setOnTap(std::function<void()> onTap);
    void tap();
    // The check box of selection mode: asks onPreCheckClicked, then calls onCheckClicked.
    void tapCheck();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void updatePressable();
    int _index;
    Bill _given;
    bill_item::RowOptions _o;
    BillRowSwitchWatcher _switches;
    BillRowImages* _images = nullptr;
    std::function<void()> _onTap;
};

// A group header as a widget.
class BillGroupHeaderWidget : public PressableWidget {
    Q_OBJECT
public:
    BillGroupHeaderWidget(bill_item_logic::GroupHeaderContent g, int topMargin, std::function<void()> onClick,
                          QWidget* parent = nullptr);
    const bill_item_logic::GroupHeaderContent& content() const { return _g; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bill_item_logic::GroupHeaderContent _g;
    int _topMargin;
    std::function<void()> _onClick;
};

// A read-only import preview or installment plan row as a widget.
class BillSpecialRowWidget : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Import, Installment };
    BillSpecialRowWidget(Kind kind, bill_item_logic::SpecialRowContent c, bool roundBottom, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Kind _kind;
    bill_item_logic::SpecialRowContent _c;
    bool _roundBottom;
    BillRowImages* _images = nullptr;
};

// The painted read-only rows of a list model whose rows give a SpecialRowContent.
class BillSpecialRowDelegate : public QStyledItemDelegate, public kit::RowSpeech {
    Q_OBJECT
public:
    using ContentOf = std::function<bill_item_logic::SpecialRowContent(const QModelIndex&)>;
    BillSpecialRowDelegate(BillSpecialRowWidget::Kind kind, ContentOf contentOf, QObject* parent = nullptr);
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QString spokenText(const QModelIndex& index) const override;

private:
    BillSpecialRowWidget::Kind _kind;
    ContentOf _contentOf;
    BillRowImages* _images = nullptr;
    mutable QList<QPointer<QWidget>> _views;
};

// The small companions of a row.
class BillBookWidget : public QWidget {
    Q_OBJECT
public:
    explicit BillBookWidget(QString bookName, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString _name;
};

class BillItemTypeDot : public QWidget {
    Q_OBJECT
public:
    explicit BillItemTypeDot(int billType, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int _type;
};

// A rounded thumbnail of an image address, cover fit, decoded at its displayed size.
class CommonImageWidget : public QWidget {
    Q_OBJECT
public:
    CommonImageWidget(QString url, int size, int radius, QMargins margin = {}, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString _url;
    int _size;
    int _radius;
    QMargins _margin;
    BillRowImages* _images = nullptr;
};

namespace bill_item {

BillItemWidget* buildBillItemRow(int index, const Bill& bill, const RowOptions& o = {});

// While owner lives, a deleted bill ("bill.delete" with a bill) leaves the model.
void removeRowsOnDelete(QObject* owner, BillListModel* model);

struct GroupOptions {
    std::function<void()> onClick;
    int topMargin = bill_item_paint::kGroupTopMargin;
    std::optional<QString> hint;
};
QWidget* buildBillGroup(const QWidget* context, const AbsBillGroup& group, const GroupOptions& o = {});
QWidget* buildCommonGroup(const QWidget* context, const QString& title, const std::optional<QString>& total,
                          const GroupOptions& o = {});

struct ImageItemOptions {
    int marginRight = 2;
    std::function<void(int index)> onTap;
};
// The thumbnail of an image key (its small address).
QWidget* buildBillImageItem(const QString& key, int index, int size, int radius, const ImageItemOptions& o = {});

QWidget* buildImportBillItemRow(const QWidget* context, const ImportBill& bill, bool roundBottom, bool showTags);
QWidget* buildInstallmentPlanBillItemRow(const QWidget* context, const Bill& bill, int index, bool highlighted);

} // namespace bill_item
