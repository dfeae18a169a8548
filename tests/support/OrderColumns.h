#pragma once

#include <QStringList>

namespace platdoc::test {

// The columns of the payment orders' table (Platechky) of the first schema, in its order.
inline const QStringList OldOrderColumns = {"id",
                                            "PlatNum",
                                            "PlatDate",
                                            "summa",
                                            "vid",
                                            "description",
                                            "Inn_debet",
                                            "Name_debet",
                                            "Acc_debet",
                                            "Name_bank_debet",
                                            "BIK_bank_debet",
                                            "Acc_bank_debet",
                                            "Inn_credit",
                                            "Name_credit",
                                            "Acc_credit",
                                            "Name_bank_credit",
                                            "BIK_bank_credit",
                                            "Acc_bank_credit",
                                            "vid_op",
                                            "naz_op",
                                            "kod",
                                            "Srok_plat",
                                            "Ocher_plat",
                                            "Reserve"};

// The columns the later schema versions add after them, in the order they are added.
inline const QStringList NewOrderColumns = {
    "Kpp_debet",    "Kpp_credit", "Status_sost", "KBK",         "OKTMO",        "Osn_plat",
    "Nalog_period", "Nom_doc",    "Date_doc",    "Status_bank", "Date_spisano", "Date_otpravleno"};

}  // namespace platdoc::test
