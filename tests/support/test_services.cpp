/*
 * Backs the program's service ports with one static recording object, so a test can set what the
 * services answer and read back what they were asked. installTestServices() empties the registry,
 * returns that object to its defaults and registers it again under each interface, then adds the
 * program's own readers, theme and screen parts. The object is shared by the whole process, so
 * what one test leaves in it stays until that function runs again.
 */
#include "support/test_services.h"

#include "bean/book.h"
#include "core/api_configs.h"
#include "generated/s.h"
#include "ui/services.h"
#include "ui/theme/app_theme.h"
#include "utils/app_locale.h"

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

namespace testsupport {

QString TestServices::languageCode() const {
    // A language set by the test wins; otherwise each call follows the texts loaded at that
    // moment.
    return language ? *language : l10n::AppLocale::fromName(S::localeName()).language;
}

QString TestServices::countryCode() const {
    // A locale without a country gives an empty string.
    return country ? *country : l10n::AppLocale::fromName(S::localeName()).country.value_or(QString());
}

QCoro::Task<void> TestServices::init(const User* u) {
    calls << (u ? QStringLiteral("feedback.init:user") : QStringLiteral("feedback.init:anonymous"));
    co_return;
}

std::optional<Book> TestServices::findByUserAndId(qint64, const QString&) { return std::nullopt; }

TestServices& services() {
    static TestServices s;
    return s;
}

void installTestServices() {
    // Emptying comes first so that no port keeps pointing at an object a test put in its place.
    ports::uninstallAll();
    TestServices& s = services();
    s.user.clear();
    s.language.reset();
    s.country.reset();
    s.bookId = -1;
    s.calls.clear();
    s.requests = RequestEnvironment::programWiring();
    ports::install<ports::SignedInUser>(&s);
    ports::install<ports::ChosenLocale>(&s);
    ports::install<ports::CurrentBook>(&s);
    ports::install<ports::SharedHttpClient>(&s);
    ports::install<ports::Syncer>(&s);
    ports::install<ports::FailureLog>(&s);
    ports::install<ports::Shortcuts>(&s);
    ports::install<ports::Feedback>(&s);
    ports::install<ports::UserLogWriter>(&s);
    ports::install<ports::CrashReporter>(&s);
    ports::install<IUiHost>(&s);
    ports::install<BookLookup>(&s);
    ports::install(&s.requests);
    // The display switches are data of the settings store: the program's own reader serves.
    ports::install(&UserApiConfigs::moneyDisplay());
    ports::install(&UserApiConfigs::resourceHosts());
    AppTheme::install();
    // The program's own screen parts, from the program's one wiring function.
    installScreenParts();
    // ADD_FAILURE does not stop the test, so one run can report several missing services.
    ports::setMissingServiceHandler([](const QString& name) {
        ADD_FAILURE() << "the service " << name.toStdString() << " was asked for but never installed";
    });
}

} // namespace testsupport
