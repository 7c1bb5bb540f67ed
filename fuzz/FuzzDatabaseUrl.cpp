// Fuzz target of the database URL parser: any text gives a connection or a
// message, and a connection names a driver.
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "service/DatabaseUrl.h"

int FuzzDatabaseUrl(const uint8_t *data, size_t size)
{
    const QString url = QString::fromUtf8(FuzzBytes(data, size));
    DatabaseConnection connection;
    QString error;
    if (ParseDatabaseUrl(url, &connection, &error)) {
        FUZZ_CHECK(!connection.driver.isEmpty());
        FUZZ_CHECK(connection.password.isEmpty() || connection.password.size() < 4
                   || !connection.display.contains(connection.password) || url.count(connection.password) > 1);
    } else {
        FUZZ_CHECK(!error.isEmpty());
    }
    (void)DialectForEngineName(url);
    return 0;
}
