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
    Active       INTEGER
);

-- Every change of an order: when, who, the column with its old and new value, and its signing.
-- The program writes it in the transaction of the change; the rows of a deleted order stay.
CREATE TABLE order_history (
    id         INTEGER PRIMARY KEY AUTOINCREMENT,
    order_id   INTEGER NOT NULL,
    changed_at TIMESTAMP NOT NULL,
    changed_by VARCHAR(63) NOT NULL,
    action     VARCHAR(10) NOT NULL,
    field_name VARCHAR(40),
    old_value  VARCHAR(255),
    new_value  VARCHAR(255)
);

CREATE INDEX order_history_order ON order_history (order_id, id);

-- The two signatures of an order: 1 the head (руководитель), 2 the chief accountant (главный
-- бухгалтер), each with who gave it and when. The program deletes them with their order.
CREATE TABLE order_signatures (
    order_id  INTEGER NOT NULL,
    signature INTEGER NOT NULL CHECK (signature IN (1, 2)),
    signed_by VARCHAR(63) NOT NULL,
    signed_at TIMESTAMP NOT NULL,
    PRIMARY KEY (order_id, signature)
);

-- The schema version the program upgrades from.
PRAGMA user_version = 6;
