#pragma once

#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// Folder of small fixture files kept in the repository (tests/data).
QString dataDir();

// PostgreSQL URL of the throwaway test cluster, empty when none was started.
QString postgresUrl();

} // namespace testsupport
