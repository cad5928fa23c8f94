#pragma once

#include "ui/base/base_state.h"
#include "ui/import/import_preview_presenter.h"

#include <functional>
#include <memory>

class ActivityIndicator;
class RefreshListView;
namespace import_preview_page_impl {
class ImportBillListModel;
}
class ProcessButton;
class QLabel;
class QVBoxLayout;

// Tells that the confirmed bills are being synchronised; "Got it" closes it, then onConfirm.
class ImportSuccessSheet : public BasePage {
    Q_OBJECT
public:
    // leftOut: the rows of the file that were not imported, told in a row of their own.
    explicit ImportSuccessSheet(std::function<void()> onConfirm, int leftOut = 0, QWidget* parent = nullptr);

private:
    void refresh();
    std::function<void()> _onConfirm;
    QLabel* _sync = nullptr;
    QWidget* _spinner = nullptr;
};

// What an uploaded file would import: the counts, the accounts and categories it makes, the
// parsed bills; Confirm or Cancel answers the server.
class ImportPreviewPage : public BasePage, public IImportPreviewView {
    Q_OBJECT
public:
    explicit ImportPreviewPage(std::optional<ImportPack> pack, QWidget* parent = nullptr);
    ~ImportPreviewPage() override;

    ImportPreviewPresenter& presenter() { return *_p; }
    ProcessButton* confirmButton() const { return _confirm; }
    ProcessButton* cancelButton() const { return _cancel; }
    // Why Confirm is off; hidden while it may be pressed.
    QLabel* blockedLabel() const { return _blocked; }
    int billRowCount() const;
    RefreshListView* list() const { return _list; }

    // IImportPreviewView
    void rebuild() override;
    void showWarning(const QString& message) override;
    void showSuccess() override;
    void closePage() override;

private:
    std::unique_ptr<ImportPreviewPresenter> _p;
    ProcessButton* _confirm = nullptr;
    ProcessButton* _cancel = nullptr;
    QLabel* _blocked = nullptr;
    QWidget* buildHeaderRow(const ImportHeaderItem& item);

    QList<QWidget*> _headerRows;
    import_preview_page_impl::ImportBillListModel* _model = nullptr;
    RefreshListView* _list = nullptr;
};
