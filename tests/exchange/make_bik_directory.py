#!/usr/bin/env python3
"""Writes a BIK directory in the structure of the Bank of Russia's ED807 message.

usage: make_bik_directory.py OUT.xml [COUNT]

Without COUNT it writes the small directory the tests know by heart; with COUNT it writes that
many made-up participants after them (for the import benchmark). The file is in code page 1251,
as the directory is published.
"""
import sys
from xml.sax.saxutils import quoteattr

# BIK, name, settlement kind, settlement, correspondent account, participant state, extra accounts
KNOWN = [
    ("044525225", 'ПАО Сбербанк', "г", "Москва", "30101810400000000225", "PSAC", []),
    ("044030653", 'Северо-Западный банк ПАО Сбербанк', "г", "Санкт-Петербург",
     "30101810500000000653", "PSAC", []),
    ("044525123", 'АКБ "Надежный" (АО)', "г", "Москва", "30101810100000000123", "PSAC",
     [("30101810000000000001", "CRSA", "ACDL")]),
    # A bank of the Bank of Russia itself: no correspondent account.
    ("044525000", 'ГУ Банка России по ЦФО', "г", "Москва", None, "PSAC", []),
    # A participant that left: kept in the directory, marked deleted.
    ("045004001", "Банк «Закрытый» & Ко", "г", "Новосибирск", "30101810900000000001", "PSDL", []),
]


def entry(bik, name, kind, place, corr, state, extra):
    lines = ['  <BICDirectoryEntry BIC="%s">' % bik,
             '    <ParticipantInfo NameP=%s RegN="1" CntrCd="RU" Rgn="45" Ind="101000" Tnp=%s '
             'Nnp=%s Adr="ул. Первая, 1" DateIn="2000-01-01" PtType="20" Srvcs="5" XchType="1" '
             'UID="%s" ParticipantStatus="%s"/>' % (quoteattr(name), quoteattr(kind),
                                                     quoteattr(place), bik + "0", state)]
    accounts = list(extra)
    if corr:
        accounts.insert(0, (corr, "CRSA", "ACAC"))
    for account, account_type, status in accounts:
        lines.append('    <Accounts Account="%s" RegulationAccountType="%s" CK="00" '
                     'AccountCBRBIC="%s" DateIn="2000-01-01" AccountStatus="%s"/>'
                     % (account, account_type, bik[:6] + "000", status))
    lines.append("  </BICDirectoryEntry>")
    return lines


def main():
    out = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 0
    lines = ['<?xml version="1.0" encoding="windows-1251"?>',
             '<ED807 xmlns="urn:cbr-ru:ed:v2.0" EDNo="1" EDDate="2026-12-18" '
             'EDAuthor="4583001999" CreationReason="FCBD" '
             'CreationDateTime="2026-12-18T06:00:00Z" InfoTypeCode="FIRR" '
             'BusinessDay="2026-12-18" DirectoryVersion="1">']
    for known in KNOWN:
        lines += entry(*known)
    for i in range(count):
        bik = "04%07d" % (1000000 + i)
        lines += entry(bik, 'КБ "Тестовый-%d" (ООО)' % i, "г", "Город %d" % (i % 97),
                       "30101810%09d%s" % (i, bik[-3:]), "PSAC", [])
    lines.append("</ED807>")
    with open(out, "wb") as f:
        f.write("\r\n".join(lines).encode("cp1251") + b"\r\n")


if __name__ == "__main__":
    main()
