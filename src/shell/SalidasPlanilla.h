#pragma once
// The spreadsheet outputs of a print job ("X" and "E") written by the grid
// library's writers: the printing library cannot link the grids, so the
// start-up hands it these.
namespace SalidasPlanilla {

void Enlaza();

} // namespace SalidasPlanilla
