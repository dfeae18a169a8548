/*
 * Signs saved orders and checks which signatures stand afterwards and what the history says about
 * them. Each test saves an order, signs it through the fixture's shared Signatures object, then
 * reads the result back from the same schema. On PostgreSQL the signer is the session's user, so
 * one connection can't supply two different people; the steps with a second signer therefore run
 * on SQLite alone.
 */
#include <gtest/gtest.h>

#include "OrderBankState.h"
#include "OrderHistory.h"
#include "OrderSignatures.h"
#include "PlatDoc.h"
#include "TestSchema.h"

namespace platdoc {
namespace {

class OrderSignaturesDb : public ::testing::TestWithParam<QString> {
  protected:
    void SetUp() override { Schema.CreatePlatechky(); }

    // Each call makes a separate order and returns its key, which the signing calls take.
    int SaveNewOrder(const char* number) {
        TPlatDocOne doc(Schema.ConnectionString());
        doc.PlatNum().SetValue(QString::fromUtf8(number));
        doc.summa().SetValue(QStringLiteral("10.00"));
        doc.Insert(-1);
        return doc.id().Value();
    }

    // Gives each signature as its kind's number and the signer, such as "1 Иванова".
    QStringList Signers(int id) {
        QStringList signers;
        for (const TOrderSignature& s : Signatures.Of(id)) {
            signers << QString::number(s.Signature) + QLatin1Char(' ') + s.SignedBy;
        }
        return signers;
    }

    // Must stay declared before Signatures, whose initializer asks it for the connection string;
    // members are built in declaration order. Both are built before SetUp creates the tables.
    test::TTestSchema Schema{GetParam()};
    TOrderSignatures Signatures{Schema.ConnectionString()};
};

// On the server the signer is the database user whatever name is given; on SQLite the name the
// program asked for.
QString Signer(test::TTestSchema& schema, const QString& asked) {
    return schema.IsPostgres() ? schema.Column(QStringLiteral("SELECT session_user")).value(0)
                               : asked;
}

// Both signatures, each once; a change of what the order says takes them off, recorded in the
// history, and a change of only its bank status keeps them.
TEST_P(OrderSignaturesDb, SigningFreezesTheOrder) {
    const int id = SaveNewOrder("7");
    EXPECT_FALSE(Signatures.IsSigned(id));
    // One signature is not enough: IsSigned stays false until the second kind is given too.
    // Signing again with the same kind is refused even under another name.
    Signatures.Sign(id, skHead, QStringLiteral("Иванова"));
    EXPECT_FALSE(Signatures.IsSigned(id));
    EXPECT_THROW(Signatures.Sign(id, skHead, QStringLiteral("Петров")), ESignatureRefused);
    if (!Schema.IsPostgres()) {
        // The second signature is another person's.
        EXPECT_THROW(Signatures.Sign(id, skChiefAccountant, QStringLiteral("Иванова")),
                     ESignatureRefused);
        Signatures.Sign(id, skChiefAccountant, QStringLiteral("Петров"));
        EXPECT_EQ(Signers(id),
                  (QStringList{QStringLiteral("1 Иванова"), QStringLiteral("2 Петров")}));
        EXPECT_TRUE(Signatures.IsSigned(id));
    }
    // Holds two signatures on SQLite and one on PostgreSQL; later checks compare with its size
    // instead of a fixed number.
    const std::vector<TOrderSignature> given = Signatures.Of(id);
    ASSERT_FALSE(given.empty());
    EXPECT_EQ(given[0].SignedBy, Signer(Schema, QStringLiteral("Иванова")));
    EXPECT_EQ(given[0].SignedAt.size(), 19) << given[0].SignedAt.toStdString();
    // Compares the text up to the comma after the name, as in "руководитель: Иванова, ", and
    // leaves the rest open.
    EXPECT_TRUE(TOrderSignatures::Text(given[0]).startsWith(QStringLiteral("руководитель: ") +
                                                            given[0].SignedBy + ", "));

    // Sent to the bank: the bank status is not what the order says.
    MarkOrdersSent(Schema.ConnectionString(), {id}, QDate(2026, 12, 2));
    EXPECT_EQ(Signatures.Of(id).size(), given.size());
    // Empties the two columns that the sending filled, so the edit below starts from an order that
    // is not marked as sent.
    Schema.Exec(QStringLiteral("UPDATE Platechky SET Status_bank = NULL, Date_otpravleno = NULL "
                               "WHERE id = %1")
                    .arg(id));

    TPlatDocOne doc(Schema.ConnectionString());
    doc.id().SetValue(id);
    doc.Load();
    // The sum goes from 10.00 to 11.00, a change of what the order says, so no signature may be
    // left, whether one or two were given.
    doc.summa().SetValue(QStringLiteral("11.00"));
    doc.Update(-1);
    EXPECT_TRUE(Signatures.Of(id).empty());
    QStringList actions;
    for (const TOrderHistoryEntry& e : ReadOrderHistory(Schema.ConnectionString(), id)) {
        // Leaves out updates of other fields. The direct SQL above is recorded by the server on
        // PostgreSQL but not on SQLite, so its rows would make the two lists differ.
        if (e.Action != QLatin1String("update") || e.Field == QLatin1String("summa")) {
            actions << e.Action + QLatin1Char(' ') + e.Field;
        }
    }
    // The insert has no field, hence the trailing space. Refused attempts add nothing to this
    // list.
    QStringList expected{QStringLiteral("insert "), QStringLiteral("sign 1")};
    if (!Schema.IsPostgres()) {
        expected << QStringLiteral("sign 2");
    }
    // The removals are expected before the change that caused them: four entries on PostgreSQL,
    // six on SQLite.
    expected << QStringLiteral("unsign 1");
    if (!Schema.IsPostgres()) {
        expected << QStringLiteral("unsign 2");
    }
    expected << QStringLiteral("update summa");
    EXPECT_EQ(actions, expected);
}

// What is refused writes nothing: an order not saved, one the bank has, no name.
TEST_P(OrderSignaturesDb, RefusedSignaturesWriteNothing) {
    const int sent = SaveNewOrder("8");
    MarkOrdersSent(Schema.ConnectionString(), {sent}, QDate(2026, 12, 2));
    // The count below is taken after both orders are prepared, because saving and sending write
    // history rows themselves.
    const int draft = SaveNewOrder("9");
    const int historyRows =
        Schema.Column(QStringLiteral("SELECT count(*) FROM order_history")).value(0).toInt();
    struct TCase {
        int Id;
        QString Signer;
        const char* Refusal;
    };
    const TCase cases[] = {
        {draft + 100, QStringLiteral("Иванова"), "только сохраненное"},
        {sent, QStringLiteral("Иванова"), "не подписывают"},
    };
    for (const TCase& c : cases) {
        // The exception is caught by hand because its message is checked too; if Sign returns
        // normally, the next line reports the failure.
        try {
            Signatures.Sign(c.Id, skHead, c.Signer);
            ADD_FAILURE() << c.Refusal;
        } catch (const ESignatureRefused& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.Refusal)))
                << e.Message().toStdString();
        }
    }
    // A name of spaces counts as no name. PostgreSQL is left out because the name given is not
    // used there.
    if (!Schema.IsPostgres()) {
        EXPECT_THROW(Signatures.Sign(draft, skHead, QStringLiteral("  ")), ESignatureRefused);
    }
    // Both counts cover the whole table, so a row written under a wrong key would show up as well.
    EXPECT_EQ(Schema.Column(QStringLiteral("SELECT count(*) FROM order_signatures")).value(0),
              QStringLiteral("0"));
    EXPECT_EQ(Schema.Column(QStringLiteral("SELECT count(*) FROM order_history")).value(0).toInt(),
              historyRows);
}

// Runs both tests above once for each database kind, with the kind in the test's name.
INSTANTIATE_TEST_SUITE_P(Drivers, OrderSignaturesDb, ::testing::ValuesIn(test::DatabaseKinds()),
                         [](const ::testing::TestParamInfo<QString>& info) {
                             return info.param.toStdString();
                         });

}  // namespace
}  // namespace platdoc
