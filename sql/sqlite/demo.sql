-- Demo payment orders of the bundled database. Their requisites pass the program's checks,
-- except order 3, whose recipient account carries a wrong control key to show the warning.
INSERT INTO Platechky (PlatNum, PlatDate, summa, vid, description, Inn_debet, Name_debet,
    Acc_debet, Name_bank_debet, BIK_bank_debet, Acc_bank_debet, Inn_credit, Name_credit,
    Acc_credit, Name_bank_credit, BIK_bank_credit, Acc_bank_credit, vid_op, naz_op, kod,
    Srok_plat, Ocher_plat, Reserve, Kpp_debet, Kpp_credit, Status_sost, KBK, OKTMO, Osn_plat,
    Nalog_period, Nom_doc, Date_doc)
VALUES
    ('1', '1998-05-12', '15000.00', 'почтой',
     'Оплата по счету № 17 от 05.05.1998 за канцелярские товары, в т.ч. НДС 20% - 2500.00',
     '7701234560', 'ООО "Ромашка"', '40702810600000001234', 'АКБ "Надежный", г. Москва',
     '044525123', '30101810900000000123', '7809876549', 'ЗАО "Василек"',
     '40702810400000005678', 'Северо-Западный банк, г. Санкт-Петербург', '044030653',
     '30101810500000000653', '01', '', '', '1998-05-15', '5', '',
     '770101001', '780901001', NULL, NULL, NULL, NULL, NULL, NULL, NULL),
    ('2', '1998-05-12', '1234567.89', 'телеграфом',
     'Предоплата за поставку оборудования по договору № 45-Д ''Монтаж''',
     '7701234560', 'ООО "Ромашка"', '40702810600000001234', 'АКБ "Надежный", г. Москва',
     '044525123', '30101810900000000123', '5001122339', 'ИП Д''Артаньянов А. А.',
     '40802810200000000042', 'ОАО "Банк Подмосковья"', '044525999',
     '30101810600000000999', '01', '', '', NULL, '5', '',
     '770101001', '', NULL, NULL, NULL, NULL, NULL, NULL, NULL),
    ('10', '1998-06-01', '100.50', 'электронно',
     'Членский взнос за июнь 1998 г. НДС не облагается',
     '7701234560', 'ООО "Ромашка"', '40702810600000001234', 'АКБ "Надежный", г. Москва',
     '044525123', '30101810900000000123', '7700000009', 'Ассоциация ''Деловой мир''',
     '40703810700000000011', 'АКБ "Надежный", г. Москва', '044525123',
     '30101810900000000123', '01', '', '', NULL, '5', '',
     '770101001', '770001001', NULL, NULL, NULL, NULL, NULL, NULL, NULL),
    ('9', '1998-06-01', '9999999999999.99', 'почтой',
     'Возврат займа по договору от 01.02.1998',
     '7809876549', 'ЗАО "Василек"', '40702810400000005678',
     'Северо-Западный банк, г. Санкт-Петербург', '044030653', '30101810500000000653',
     '7701234560', 'ООО "Ромашка"', '40702810600000001234', 'АКБ "Надежный", г. Москва',
     '044525123', '30101810900000000123', '01', '', '', '1998-06-05', '5', '',
     '780901001', '770101001', NULL, NULL, NULL, NULL, NULL, NULL, NULL),
    ('3', '2026-12-01', '0.01', '',
     'Проверка: ёЁ, «кавычки», апостроф '' и точка с запятой;',
     '7701234560', 'ООО "Ромашка"', '40702810600000001234', 'АКБ "Надежный", г. Москва',
     '044525123', '30101810900000000123', '7701234560', 'ООО "Ромашка"',
     '40702810100000009999', 'АКБ "Надежный", г. Москва', '044525123',
     '30101810900000000123', '01', '', '', NULL, '5', '',
     '770101001', '770101001', NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- The demo organisation itself, whose account new orders are filled from.
INSERT INTO own_accounts (Row_no, Name, Inn, Kpp, Account, Bank_name, BIK, Bank_account,
    Is_default)
VALUES (1, 'ООО "Ромашка"', '7701234560', '770101001', '40702810600000001234',
    'АКБ "Надежный", г. Москва', '044525123', '30101810900000000123', 1);

INSERT INTO storage (rus_name, eng_name) VALUES
    ('Платежные поручения', 'Platechky'),
    ('Номер', 'PlatNum'),
    ('Дата', 'PlatDate'),
    ('Сумма', 'summa');

-- Their recipients, as saving them in the program would have recorded them.
INSERT INTO recipients SELECT DISTINCT coalesce(Inn_credit, ''), coalesce(Kpp_credit, ''),
    Name_credit, coalesce(Acc_credit, ''), coalesce(Name_bank_credit, ''),
    coalesce(BIK_bank_credit, ''), coalesce(Acc_bank_credit, '')
FROM Platechky WHERE Name_credit <> '';
