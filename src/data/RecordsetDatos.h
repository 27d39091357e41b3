#pragma once
// Internal state of a Recordset, shared by Recordset.cpp and the connection that fills it.
#include "data/Plazo.h"
#include "data/Recordset.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <climits>
#include <functional>
#include <memory>
#include <vector>

// The columns of a read with a case-insensitive index by name, made once per
// statement shape where the shape is kept, and shared by its reads.
struct ColumnasLectura {
    QStringList nombres;
    // per column: 0 plain, 1 date-only, 2 date and time (SQLite text dates)
    std::vector<int> clasesFecha;
    // open addressing over the folded name; -1 free
    std::vector<int> ranuras;

    void Indexa();
    // The first column of that name (trimmed, any case), -1 when absent.
    int Indice(QStringView nombre) const;
    // The same for a name the caller keeps (a literal, a list of names): a
    // name seen before is known by its text's address, which cannot change
    // while it is held here.
    int Indice(const QString& nombre) const;

private:
    // Sets of four names, as many sets as columns (a power of two), made on
    // first use: a read of a few fields by name does not pay for it.
    struct Memo {
        static constexpr int kVias = 4;
        struct Clave {
            const QChar* datos = nullptr;
            qint32 tam = 0;
            qint32 indice = -1;
        };
        std::vector<Clave> claves;    // set s: [kVias * s, kVias * s + kVias)
        std::vector<QString> textos;  // the names held, beside their keys
        int bits = 0;
        // texts are allocated at a fixed stride: a multiplicative mix spreads them
        size_t Conjunto(const QChar* datos) const
        {
            return size_t((quint64(reinterpret_cast<quintptr>(datos)) * 0x9E3779B97F4A7C15ull) >> (64 - bits));
        }
    };
    mutable std::unique_ptr<Memo> memo_;
    // A name the memo does not hold: found and kept.
    int Recuerda(const QString& nombre) const;
};

struct Recordset::Datos {
    ~Datos();

    bool abierto = false;
    int cursor = 3;
    QString fuente;            // the statement sent (see Fuente())
    // A read through a kept statement gives its text only when asked.
    std::function<QString()> fuenteDiferida;
    const QString& Fuente()
    {
        if (fuenteDiferida) {
            fuente = fuenteDiferida();
            fuenteDiferida = nullptr;
        }
        return fuente;
    }
    QStringList nombres;
    // per column: 0 plain, 1 date-only, 2 date and time (SQLite text dates)
    std::vector<int> clasesFecha;
    std::shared_ptr<const ColumnasLectura> columnas;
    bool sqlite = false;

    // static, keyset, dynamic: the rows read so far
    std::vector<std::vector<QVariant>> filas;
    int pos = -1;
    // The query the rest of the rows are still read from, as the position
    // reaches them (own or a kept statement); null once all are read.
    QSqlQuery* vivo = nullptr;
    bool vivoPropio = false;
    // Reads rows until row i is read or none is left.
    void Hasta(int i);
    void Completar() { Hasta(INT_MAX - 1); }
    // Lets go of the query (a kept statement is reset for its next use).
    void Suelta();
    // Told when a row read as asked fails (the read then ends).
    std::function<void(const QSqlError&, const QString& fuente)> alFallar;
    // Asked before the read is sent again: false when the connection sends
    // nothing more (the read then has no rows).
    std::function<bool()> antesDeEnviar;
    // The connection's door of a call to the server (see clsConexion::Puerta):
    // every row fetched, every run again, goes through it; true when the
    // program cut the call. Unset: the engine is a file, nothing to wait for.
    std::function<bool(const std::function<void(Plazo&)>&)> puerta;
    // The call through the door; a cut one fails the read (cortada).
    bool PorPuerta(const std::function<void(Plazo&)>& llamada)
    {
        if (!puerta) {
            Plazo ninguno;
            llamada(ninguno);
            return false;
        }
        if (puerta(llamada)) cortada = true;
        return cortada;
    }
    bool cortada = false;
    // The failure a cut read reports: the connection says why.
    static QSqlError ErrorCortada();
    // The forward-only query's next row, waited for under the bound.
    bool Avanza()
    {
        bool hay = false;
        PorPuerta([&](Plazo&) { hay = consulta->next(); });
        return hay && !cortada;
    }

    // forward-only: the live query and its current row
    bool adelante = false;
    std::unique_ptr<QSqlQuery> consulta;
    std::vector<QVariant> actual;
    bool finAdelante = true;
    bool vacioAdelante = true;
    int posAdelante = -1;

    // editing
    int modoEdicion = 0;
    std::vector<QVariant> originales, valores;
    std::vector<bool> cambiados;

    const std::vector<QVariant>* FilaActual() const
    {
        if (!abierto) return nullptr;
        if (adelante) return finAdelante ? nullptr : &actual;
        if (pos < 0 || pos >= int(filas.size())) return nullptr;
        return &filas[pos];
    }

    // Reads the columns of the query into a row, converting SQLite text dates.
    std::vector<QVariant> LeerFila(const QSqlQuery& q) const;
    void Siguiente();
    // A forward-only read has no next row: past its end, or a row that
    // failed (told to alFallar).
    void FinAdelante();
    void Reejecutar();
};
