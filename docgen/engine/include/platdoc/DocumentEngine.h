#pragma once

// The document generator as a library: one job in, one result out. A job names a template (or
// a saved document), its parameters, its data sources by query name and where the document
// goes; RunRenderJob makes it and gives whether it succeeded, its pages and every finding with
// its file and line. See docgen/engine/README.md.

#include "CsvData.h"      // TCsvTable, ReadCsvFile, CsvDataSource
#include "Diagnostics.h"  // TDiagnostic, IDiagnosticsHost
#include "RenderJob.h"    // TRenderJob, TRenderResult, RunRenderJob
