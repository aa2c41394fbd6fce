#pragma once

// The dispatch server's procedures the telemetry commands call after a
// change (refresh of the parameter, of interlocking and of limits). The
// server does that work; here they are registered and do nothing.
void RegisterTelemetryProcedures();
