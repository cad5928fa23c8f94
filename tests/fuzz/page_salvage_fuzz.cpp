// The page reader of the repair, over any bytes taken as a database file and as its
// write-ahead log: rows or nothing, never a read outside the bytes or a loop without end.
#include "database/page_salvage.h"

#include <QtCore/QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        return true;
    }();
    (void)quiet;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (auto pages = page_salvage::pagesOf(bytes)) {
        const page_salvage::PageMap map = page_salvage::mapPages(*pages);
        for (const char* table : {"user_bill", "bill_tags8", "saving_plan", "user_asset", "user_log"}) {
            const auto shape = page_salvage::shapeOf(QString::fromLatin1(table));
            for (qint64 n = 1; shape && n <= pages->count(); ++n) {
                (void)page_salvage::pageRows(*pages, map, *shape, n);
                (void)page_salvage::indexPageRecords(*pages, n);
            }
        }
        for (const auto& e : map.schema)
            if (e.root > 0) (void)page_salvage::indexRecords(*pages, e.root);
    }
    if (auto wal = page_salvage::readWal(bytes)) {
        QList<int> frames;
        for (int i = 0; i < wal->frames.size(); ++i)
            frames << i;
        page_salvage::Pages empty;
        (void)page_salvage::withFrames(empty, bytes, *wal, frames);
    }
    return 0;
}
