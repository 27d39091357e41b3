#pragma once
// The outside login component of the Argentine tax authority's ticket
// service: an object made by its program id, whose LoginCMS takes the login
// URL (with its "?ID=" query), the login request and the certificate file,
// and gives the answer (empty on failure). This program carries no
// implementation: an installation (or a test) sets Crear.
#include <QString>
#include <functional>
#include <memory>

namespace ComponenteLogin {

class Componente {
public:
    virtual ~Componente() = default;
    virtual QString LoginCMS(const QString& url, const QString& pedido, const QString& certificado) = 0;
};

// Makes the component of a program id; null when there is none (the
// caller reports it as the creation error below).
extern std::function<std::unique_ptr<Componente>(const QString& progId)> Crear;

// The error number and text of a component that could not be made.
inline constexpr qint32 ErrorCreacion = 429;
inline const QString TextoErrorCreacion = QStringLiteral("El componente ActiveX no puede crear el objeto");

// Crear's result, or null when Crear is empty.
std::unique_ptr<Componente> Nuevo(const QString& progId);

} // namespace ComponenteLogin
