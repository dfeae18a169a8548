#!/usr/bin/env python3
"""Writes a BIK directory in the structure of the Bank of Russia's ED807 message.

usage: make_bik_directory.py OUT.xml [COUNT]
       make_bik_directory.py --changes OUT.xml
       make_bik_directory.py --zip OUT.zip

Without COUNT it writes the small directory the tests know by heart; with COUNT it writes that
many made-up participants after them (for the import benchmark). --changes writes a changes file
against the small directory (one bank added, one changed, one deleted); --zip the small directory
packed as the Bank of Russia publishes it. The XML is in code page 1251, as the directory is.
"""
import sys
import zipfile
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


# Restrictions of the participant (RstrList) and of its correspondent account (AccRstrList).
RESTRICTED = {"044525123": (("URRS", "2026-11-01"), ("LMRS", "2026-12-01"))}


def entry(bik, name, kind, place, corr, state, extra, change=None):
    restricted = RESTRICTED.get(bik)
    info = ('    <ParticipantInfo NameP=%s RegN="1" CntrCd="RU" Rgn="45" Ind="101000" Tnp=%s '
            'Nnp=%s Adr="ул. Первая, 1" DateIn="2000-01-01" PtType="20" Srvcs="5" XchType="1" '
            'UID="%s" ParticipantStatus="%s"' % (quoteattr(name), quoteattr(kind),
                                                 quoteattr(place), bik + "0", state))
    lines = ['  <BICDirectoryEntry BIC="%s"%s>'
             % (bik, ' ChangeType="%s"' % change if change else "")]
    if restricted:
        lines += [info + '>',
                  '      <RstrList Rstr="%s" RstrDate="%s"/>' % restricted[0],
                  '    </ParticipantInfo>']
    else:
        lines.append(info + '/>')
    accounts = list(extra)
    if corr:
        accounts.insert(0, (corr, "CRSA", "ACAC"))
    for i, (account, account_type, status) in enumerate(accounts):
        head = ('    <Accounts Account="%s" RegulationAccountType="%s" CK="00" '
                'AccountCBRBIC="%s" DateIn="2000-01-01" AccountStatus="%s"'
                % (account, account_type, bik[:6] + "000", status))
        if restricted and i == 0:
            lines += [head + '>',
                      '      <AccRstrList AccRstr="%s" AccRstrDate="%s"/>' % restricted[1],
                      '    </Accounts>']
        else:
            lines.append(head + '/>')
    lines.append("  </BICDirectoryEntry>")
    return lines


def header(reason, info):
    return ['<?xml version="1.0" encoding="windows-1251"?>',
            '<ED807 xmlns="urn:cbr-ru:ed:v2.0" EDNo="1" EDDate="2026-12-18" '
            'EDAuthor="4583001999" CreationReason="%s" '
            'CreationDateTime="2026-12-18T06:00:00Z" InfoTypeCode="%s" '
            'BusinessDay="2026-12-18" DirectoryVersion="1">' % (reason, info)]


def encoded(lines):
    return "\r\n".join(lines).encode("cp1251") + b"\r\n"


def changes():
    lines = header("CIBD", "SIRR")
    lines += entry("044525999", 'ООО "Новый банк"', "г", "Москва", "30101810900000000999",
                   "PSAC", [], "ADDD")
    lines += entry("044525225", 'ПАО Сбербанк (новое имя)', "г", "Москва",
                   "30101810400000000225", "PSAC", [], "CHGD")
    lines += entry("044030653", 'Северо-Западный банк ПАО Сбербанк', "г", "Санкт-Петербург",
                   "30101810500000000653", "PSAC", [], "DLTD")
    lines.append("</ED807>")
    return encoded(lines)


def full(count):
    lines = header("FCBD", "FIRR")
    for known in KNOWN:
        lines += entry(*known)
    for i in range(count):
        bik = "04%07d" % (1000000 + i)
        lines += entry(bik, 'КБ "Тестовый-%d" (ООО)' % i, "г", "Город %d" % (i % 97),
                       "30101810%09d%s" % (i, bik[-3:]), "PSAC", [])
    lines.append("</ED807>")
    return encoded(lines)


def main():
    if sys.argv[1] == "--changes":
        with open(sys.argv[2], "wb") as f:
            f.write(changes())
    elif sys.argv[1] == "--zip":
        with zipfile.ZipFile(sys.argv[2], "w", zipfile.ZIP_DEFLATED) as z:
            z.writestr("20261218_ED807_full.xml", full(0))
    else:
        count = int(sys.argv[2]) if len(sys.argv) > 2 else 0
        with open(sys.argv[1], "wb") as f:
            f.write(full(count))


if __name__ == "__main__":
    main()
