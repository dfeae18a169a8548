#pragma once

namespace platdoc {

// Lets assistive technology (and GUI tests) read the data grid as a table of cells and the
// status text as text. Installed once, by the first grid or status text created.
void InstallODBCAccessibility();

}  // namespace platdoc
