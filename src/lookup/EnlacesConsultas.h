#pragma once
// Fills the hooks through which earlier libraries open the lookup windows
// and the attachments window.
namespace EnlacesConsultas {
void Instalar();
}
