#pragma once

#include "bean/asset.h"
#include "ui/base/base_state.h"

#include <functional>

class QLabel;

// One account's details: its bank, opening amount, creation date, whether it counts and its
// remark (a tap copies it), with a Delete action at the top.
class AssetInfoSheet : public BasePage {
    Q_OBJECT
public:
    AssetInfoSheet(const Asset& asset, std::function<void()> onDelete, QWidget* parent = nullptr);
    static void open(const QWidget* context, const Asset& asset, std::function<void()> onDelete);

    // The shown lines as (title, value), top to bottom.
    QList<QPair<QString, QString>> lines() const { return _lines; }
    QWidget* deleteButton() const { return _delete; }
    QWidget* remarkLine() const { return _remark; }

protected:
    void onStart() override;

private:
    QWidget* addLine(const QString& title, const QString& value, std::function<void()> onTap = {});

    Asset _asset;
    QList<QPair<QString, QString>> _lines;
    QWidget* _delete = nullptr;
    QWidget* _remark = nullptr;
};
