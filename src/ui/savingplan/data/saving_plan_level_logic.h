#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <optional>
#include <utility>

class SavingPlan;

// The five levels of a plan's progress and the texts that congratulate on each.
class SavingPlanLevel {
public:
    // (level 1 to 5, a text "title;;message" of that level picked at random).
    static std::pair<int, QString> getLevel(double saved, double total);
    // The level alone: the whole percent, counted to the cent, below 25, 50, 75, 100, or above.
    static int levelOf(double saved, double total);
    // The five texts a level picks from (levels 1 to 3 share one list); built once.
    static const QStringList& textsOf(int level);
    // The per-user flag set once a plan's level has been announced.
    static QString alertKey(const QString& planid, int level);
    // The level and text to announce for a plan after a deposit; none when its total is 0 or the
    // level was announced already.
    static std::optional<std::pair<int, QString>> pendingAlert(const SavingPlan& plan);
    // Stores the flag, before the dialog opens.
    static void markAlerted(const QString& planid, int level);
};

// A level text's two parts.
struct SavingPlanLevelText {
    QString title;
    QString message;
    static SavingPlanLevelText split(const QString& text);
};
