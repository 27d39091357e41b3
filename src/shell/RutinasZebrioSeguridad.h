#pragma once
// The security switch of the run and the wiring of the password form into
// the users file and of the mail window into the error report.
namespace RutinasZebrio {

// Security is on when the security administrator DOROZ has a password. Then
// the current user (the command-line user) must give its own password in
// the password form: Encontrado tells whether it did. With security off the
// run goes on as it was, Encontrado true. Without a display the password
// is asked on the terminal; with no terminal either the run cannot go on.
// False (after the damaged-file box) when the users file has no DOROZ: the
// run must end.
bool ControlaSeguridadInicio();

} // namespace RutinasZebrio

namespace EnlacesFormularios {
// Fills the hooks of the data library that reach the password form, the
// system-lock check, the mail window and the security switch.
void Instalar();
} // namespace EnlacesFormularios
