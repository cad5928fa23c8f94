#pragma once

#include "bean/bill.h"

#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

// The rules and server work of the batch bar: what may be deleted or modified, the question of
// the delete dialog, the ids sent, the image names, and the delete with its local clean-up.
namespace bill_batch_operations {

// Signed out: "Please log in first". Signed in: empty, or another user's bill.
std::optional<QString> modifyRefusal(const QList<Bill>& bills);

struct DeleteCheck {
    std::optional<QString> refusal;
    int reimbursements = 0; // entries of the reimbursed bills' records
    int refunds = 0;        // refund records (an older single refund counts 1)
};
// Signed out, empty, another user's bill, then debt bills (types 4, 9, 10, 11); else the counts
// of the records that go together with the bills.
DeleteCheck checkDelete(const QList<Bill>& bills);
QString deleteQuestion(const DeleteCheck& check);

// Every entry's id in order; a pack row sends its own.
QList<qint64> idsOf(const QList<Bill>& bills);
// Records deleted together with the bills: the keys of their refund and reimbursement maps.
QList<qint64> linkedRecordIds(const QList<Bill>& bills);
// The image keys of the bills in order, empty ones left out.
QStringList imageKeysOf(const QList<Bill>& bills);

// "Zelvo_<yyyy-MM-dd>_<index>-<secs>.jpg" of an image saved into a folder.
QString folderImageName(const QDate& day, int index, qint64 secs);
// "Zelvo_<yyyy-MM-dd>_<number>.jpg" of an image inside the archive.
QString zipEntryName(const QDate& day, int number);
// "Zelvo-批量导出图片-<secs>.zip".
QString zipArchiveName(qint64 secs);
// Writes the files into a new archive under their file names; false with the reason when it
// cannot (no half-written archive is left).
bool writeZip(const QString& zipPath, const QStringList& files, QString* error);

struct Outcome {
    enum class Kind { Done, Refused, Failed };
    Kind kind = Kind::Done;
    QString error; // Failed: why, when known
    bool done() const { return kind == Kind::Done; }
};

// Pushes of the waiting bills (after the run that is going on when there is one) until nothing
// waits; false when a push fails or kMaxPushRuns pushes leave bills waiting.
constexpr int kMaxPushRuns = 50;
QCoro::Task<bool> pushWaitingBills();

// Closes a view's loading dialog when a flow leaves its scope, whatever the path.
template <class View>
class LoadingScope {
public:
    explicit LoadingScope(View* view) : _view(view) { _view->showLoading(); }
    ~LoadingScope() { close(); }
    void close() {
        if (_view) _view->closeLoading();
        _view = nullptr;
    }
    LoadingScope(const LoadingScope&) = delete;
    LoadingScope& operator=(const LoadingScope&) = delete;

private:
    View* _view;
};

// Pushes the bills among these that wait to be uploaded and awaits it; Failed when the push
// fails or leaves any of them waiting (a batch would otherwise overwrite the waiting change).
QCoro::Task<Outcome> pushWaitingOf(QList<Bill> bills);

// Pushes waiting bills first, sends the delete, then deletes the bills and their linked records
// locally in one write (no account moves: the server's accounts carry them and reload) and sends
// the events. Refused: the server's code was not 200 (nothing changed). Failed after the server's
// answer: the local write failed and changed nothing; the accounts reload and a sync starts so
// the server's state is pulled.
QCoro::Task<Outcome> deleteBills(QList<Bill> bills);

} // namespace bill_batch_operations
