// Fields by name are remembered by the name text's address: the answer must
// still follow the text and the read, whatever the caller does with its
// names, on SQLite, PostgreSQL and MariaDB.
#include "data/clsConexion.h"
#include "support/ConexionPrueba.h"
#include "support/Soporte.h"

#include <QStringList>
#include <memory>
#include <vector>

namespace {

constexpr int kColumnas = 150;

class NombresCampos : public Soporte::PruebaConUi {
protected:
    std::unique_ptr<clsConexion> Abrir(const QString& motor)
    {
        return Soporte::ConexionNueva(motor, QStringLiteral("nombres"), Carpeta());
    }

    // A row of kColumnas columns C000.. whose value is base + the column number.
    static QString Ancha(int base, bool alReves = false)
    {
        QStringList c;
        for (int i = 0; i < kColumnas; ++i) {
            const int k = alReves ? kColumnas - 1 - i : i;
            c << QStringLiteral("%1 AS C%2").arg(base + k).arg(k, 3, 10, QLatin1Char('0'));
        }
        return QStringLiteral("SELECT ") + c.join(QLatin1Char(','));
    }
    static QString Nombre(int i) { return QStringLiteral("c%1").arg(i, 3, 10, QLatin1Char('0')); }

    void Casos(clsConexion& con)
    {
        // the caller's kept names, in mixed case; more than one set of the memo holds
        QStringList nombres;
        for (int i = 0; i < kColumnas; ++i) nombres << (i % 2 ? Nombre(i).toUpper() : Nombre(i));

        for (int vuelta = 0; vuelta < 3; ++vuelta) {
            // the same shape read again, and the same names in another order
            const bool alReves = vuelta == 1;
            Recordset rs;
            ASSERT_TRUE(con.OpenRecordset(Ancha(1000 * vuelta, alReves), rs, 3, 2));
            ASSERT_EQ(rs.FieldCount(), kColumnas);
            for (int pasada = 0; pasada < 3; ++pasada)
                for (int i = 0; i < kColumnas; ++i) {
                    ASSERT_EQ(rs.Numero(nombres[i]), 1000 * vuelta + i) << nombres[i].toStdString();
                    // a fresh text each time: a new address, the same answer
                    ASSERT_EQ(rs.Field(Nombre(i)).toInt(), 1000 * vuelta + i);
                    ASSERT_EQ(rs.FieldIndex(nombres[i]), alReves ? kColumnas - 1 - i : i);
                }
            EXPECT_EQ(rs.FieldIndex(QStringLiteral(" c007 ")), alReves ? kColumnas - 8 : 7);
            EXPECT_EQ(rs.FieldIndex(QStringLiteral("C150")), -1);
            EXPECT_FALSE(rs.Field(QStringLiteral("C150")).isValid());
            EXPECT_EQ(rs.FieldIndex(QString()), -1);

            // a kept name changed in place answers for its new text
            QString n = Nombre(5);
            EXPECT_EQ(rs.Field(n).toInt(), 1000 * vuelta + 5);
            n[3] = QLatin1Char('6');
            EXPECT_EQ(rs.Field(n).toInt(), 1000 * vuelta + 6);
            n[0] = QLatin1Char('X');
            EXPECT_EQ(rs.FieldIndex(n), -1);
            rs.Close();
        }

        // another read: names of the first that it lacks are unknown here
        Recordset otra;
        ASSERT_TRUE(con.OpenRecordset(QStringLiteral("SELECT 7 AS C001, 8 AS OTRO"), otra, 3, 2));
        EXPECT_EQ(otra.Numero(nombres[1]), 7);
        EXPECT_EQ(otra.Numero(QStringLiteral("otro")), 8);
        EXPECT_EQ(otra.FieldIndex(nombres[0]), -1);
        EXPECT_EQ(otra.FieldIndex(nombres[2]), -1);

        // many short-lived names, more than the memo keeps
        for (int k = 0; k < 20 * kColumnas; ++k) {
            const QString n = QStringLiteral("OTRO");
            ASSERT_EQ(otra.Numero(k % 2 ? n : n.toLower()), 8);
        }
    }
};

TEST_F(NombresCampos, Sqlite)
{
    auto con = Abrir(QStringLiteral("sqlite"));
    ASSERT_TRUE(con);
    Casos(*con);
}

TEST_F(NombresCampos, Postgres)
{
    RIVI_REQUIERE_POSTGRES();
    auto con = Abrir(QStringLiteral("postgresql"));
    ASSERT_TRUE(con);
    Casos(*con);
}

TEST_F(NombresCampos, Mysql)
{
    RIVI_REQUIERE_MYSQL();
    auto con = Abrir(QStringLiteral("mysql"));
    ASSERT_TRUE(con);
    Casos(*con);
}

} // namespace
