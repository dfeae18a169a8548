-- Payment orders and the name dictionary, as the program reads them through the SQLite3 ODBC
-- driver. The amount is kept as text: a NUMERIC column would turn it into a double and lose
-- digits of a 13+2-digit amount and its trailing zeros.
CREATE TABLE Platechky (
    id               INTEGER PRIMARY KEY AUTOINCREMENT,
    PlatNum          VARCHAR(10),
    PlatDate         DATE,
    summa            VARCHAR(20),
    vid              VARCHAR(20),
    description      VARCHAR(255),
    Inn_debet        VARCHAR(12),
    Name_debet       VARCHAR(160),
    Acc_debet        VARCHAR(20),
    Name_bank_debet  VARCHAR(160),
    BIK_bank_debet   VARCHAR(9),
    Acc_bank_debet   VARCHAR(20),
    Inn_credit       VARCHAR(12),
    Name_credit      VARCHAR(160),
    Acc_credit       VARCHAR(20),
    Name_bank_credit VARCHAR(160),
    BIK_bank_credit  VARCHAR(9),
    Acc_bank_credit  VARCHAR(20),
    vid_op           VARCHAR(10),
    naz_op           VARCHAR(10),
    kod              VARCHAR(25),
    Srok_plat        DATE,
    Ocher_plat       VARCHAR(10),
    Reserve          VARCHAR(40),
    Kpp_debet        VARCHAR(9),
    Kpp_credit       VARCHAR(9),
    Status_sost      VARCHAR(2),
    KBK              VARCHAR(20),
    OKTMO            VARCHAR(11),
    Osn_plat         VARCHAR(2),
    Nalog_period     VARCHAR(10),
    Nom_doc          VARCHAR(15),
    Date_doc         VARCHAR(10),
    -- The bank's answer: "Исполнено" with the day the statement shows the money debited.
    Status_bank      VARCHAR(20),
    Date_spisano     DATE,
    -- The day the order was written to a file for the bank ("Отправлено").
    Date_otpravleno  DATE
);

CREATE INDEX Platechky_PlatDate ON Platechky (PlatDate, PlatNum);

-- Russian display names of database objects for the document generator's queries.
CREATE TABLE storage (
    rus_name VARCHAR(100),
    eng_name VARCHAR(100)
);

-- The Bank of Russia's BIK directory, replaced whole by each import.
CREATE TABLE banks (
    BIK          VARCHAR(9) PRIMARY KEY,
    Name         VARCHAR(160),
    Settlement   VARCHAR(80),
    Corr_account VARCHAR(20),
    Active       INTEGER,
    -- The directory's restrictions of the participant and its accounts: "account|code|date" by ";".
    Restrictions VARCHAR(2000)
);

-- The schema version the program upgrades from.
PRAGMA user_version = 6;
