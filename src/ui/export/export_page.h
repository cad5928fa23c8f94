/*
 * The page half of the CSV export. It implements IExportView, so the ExportPresenter it owns can
 * drive it: the presenter keeps the choices and runs the export, then calls back to redraw, show
 * toasts, ask for a target file and report progress. askSaveFile is a coroutine, so a running
 * export is suspended while the user picks a file.
 */
#pragma once

#include "ui/base/base_state.h"
#include "ui/export/export_presenter.h"

#include <QtCore/QUrl>
#include <functional>
#include <memory>

class OptionItem;
class ProcessButton;
class QLabel;
class ZVTapRow;

// Writes the bills of the chosen books, period, types and accounts into a CSV file and shows
// where it went, with a way to open it.
class ExportPage : public BasePage, public IExportView {
    Q_OBJECT
public:
    explicit ExportPage(QWidget* parent = nullptr);
    ~ExportPage() override;

    static void open(const QWidget* context);
    // The "open_export" link.
    static void install();

    using SaveDialog = std::function<QString(QWidget* parent, const QString& proposed)>;
    using FileOpener = std::function<bool(const QUrl& url)>;
    // Static, so a replacement is set without a page at hand and is not tied to one instance.
    static void setSaveDialogForTest(SaveDialog d);
    static void setFileOpenerForTest(FileOpener o);

    ExportPresenter& presenter() { return *_p; }
    OptionItem* row(const QString& name) const;
    ProcessButton* startButton() const { return _start; }
    QWidget* viewButton() const { return _view; }

    void chooseBook();
    void chooseDateRange();
    void chooseBillType();
    void chooseAsset();
    void startExport();
    void startShareFile();
    void openGuide();

    // IExportView
    void rebuild() override;
    void toast(const QString& text) override;
    QCoro::Task<std::optional<QString>> askSaveFile(const QString& proposedName) override;
    void progress(double share) override;

private:
    // Sole owner. When the page goes, the presenter and its _alive token go too, which is how a
    // suspended export learns that it must not call the page again.
    std::unique_ptr<ExportPresenter> _p;
    QList<OptionItem*> _rows;
    QLabel* _sort = nullptr;
    QLabel* _books = nullptr;
    QLabel* _date = nullptr;
    QLabel* _types = nullptr;
    QLabel* _assets = nullptr;
    ProcessButton* _start = nullptr;
    QWidget* _resultBox = nullptr;
    ZVTapRow* _result = nullptr;
    QLabel* _resultTitle = nullptr;
    QLabel* _resultPath = nullptr;
    QWidget* _view = nullptr;
};
