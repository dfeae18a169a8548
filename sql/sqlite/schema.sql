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

-- An order's number within its year is found by its text without the spaces around it.
CREATE INDEX Platechky_TrimmedNumber ON Platechky (trim(PlatNum), PlatDate);

-- The year's highest all-digit number, for the next new order: the numbers that are digits and
-- the blanks around them (every character the program trims), by their digits without leading
-- zeros, shortest and then lowest first. The program's query repeats these expressions as they
-- stand here.
CREATE INDEX Platechky_NumericNumber ON Platechky (substr(PlatDate, 1, 4),
    length(ltrim(trim(PlatNum, char(9, 10, 11, 12, 13, 32, 133, 160, 5760, 8192, 8193, 8194, 8195, 8196, 8197, 8198, 8199, 8200, 8201, 8202, 8232, 8233, 8239, 8287, 12288)), '0')),
    ltrim(trim(PlatNum, char(9, 10, 11, 12, 13, 32, 133, 160, 5760, 8192, 8193, 8194, 8195, 8196, 8197, 8198, 8199, 8200, 8201, 8202, 8232, 8233, 8239, 8287, 12288)), '0'))
    WHERE trim(PlatNum, char(9, 10, 11, 12, 13, 32, 133, 160, 5760, 8192, 8193, 8194, 8195, 8196, 8197, 8198, 8199, 8200, 8201, 8202, 8232, 8233, 8239, 8287, 12288)) NOT GLOB '*[^0-9]*';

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

-- The recipients of saved orders, each set of their requisites once, offered while the
-- recipient of a new order is typed. A save adds its recipient; missing values are ''.
CREATE TABLE recipients (
    Inn_credit       VARCHAR(12) NOT NULL,
    Kpp_credit       VARCHAR(9) NOT NULL,
    Name_credit      VARCHAR(160) NOT NULL,
    Acc_credit       VARCHAR(20) NOT NULL,
    Name_bank_credit VARCHAR(160) NOT NULL,
    BIK_bank_credit  VARCHAR(9) NOT NULL,
    Acc_bank_credit  VARCHAR(20) NOT NULL
);

CREATE UNIQUE INDEX recipients_requisites ON recipients (Name_credit, Inn_credit, Kpp_credit,
    Acc_credit, Name_bank_credit, BIK_bank_credit, Acc_bank_credit);

-- The organisation's own accounts with their banks, one of them the default that a new
-- order's payer is filled from.
CREATE TABLE own_accounts (
    Row_no       INTEGER NOT NULL,
    Name         VARCHAR(160) NOT NULL,
    Inn          VARCHAR(12) NOT NULL,
    Kpp          VARCHAR(9) NOT NULL,
    Account      VARCHAR(20) NOT NULL,
    Bank_name    VARCHAR(160) NOT NULL,
    BIK          VARCHAR(9) NOT NULL,
    Bank_account VARCHAR(20) NOT NULL,
    Is_default   INTEGER NOT NULL
);

-- Query-builder metadata: the vqb_* tables with the payment orders' table described in
-- them and the register of payment orders built from them. The upgrade that brings them
-- to an older database runs the lines between these two markers.
-- BEGIN query-builder metadata
CREATE TABLE vqb_datatype (
    id_vqb_datatype  INTEGER PRIMARY KEY,
    vqb_datatype_sql VARCHAR(30)
);

CREATE TABLE vqb_object (
    id_vqb_object  INTEGER PRIMARY KEY,
    vqb_table_name VARCHAR(60),
    vqb_select     VARCHAR(2000)
);

CREATE TABLE vqb_field (
    id_vqb_field        INTEGER PRIMARY KEY,
    id_vqb_object       INTEGER REFERENCES vqb_object,
    vqb_field_name      VARCHAR(60),
    vqb_column_name     VARCHAR(60),
    id_vqb_field_link   INTEGER,
    id_vqb_datatype     INTEGER REFERENCES vqb_datatype,
    vqb_datatype_length INTEGER
);

CREATE TABLE vqb_query (
    id_vqb_query   INTEGER PRIMARY KEY,
    vqb_query_name VARCHAR(100),
    vqb_query_type INTEGER
);

CREATE TABLE vqb_query_object (
    id_vqb_query  INTEGER REFERENCES vqb_query,
    id_vqb_object INTEGER REFERENCES vqb_object
);

CREATE TABLE vqb_query_field (
    id_vqb_query INTEGER REFERENCES vqb_query,
    id_vqb_field INTEGER REFERENCES vqb_field,
    field_out    INTEGER,
    field_sort   INTEGER
);

CREATE TABLE vqb_link (
    id_vqb_field_primary INTEGER REFERENCES vqb_field,
    id_vqb_field_foreign INTEGER REFERENCES vqb_field,
    primary_all          INTEGER,
    foreign_all          INTEGER
);

CREATE TABLE vqb_oper (
    id_vqb_oper  INTEGER PRIMARY KEY,
    vqb_oper_sql VARCHAR(20)
);

CREATE TABLE vqb_oper_ver_list (
    id_vqb_oper_ver_list INTEGER PRIMARY KEY,
    id_vqb_query         INTEGER REFERENCES vqb_query
);

CREATE TABLE vqb_oper_hor_list (
    id_vqb_oper_hor_list INTEGER PRIMARY KEY,
    id_vqb_oper_ver_list INTEGER REFERENCES vqb_oper_ver_list
);

CREATE TABLE vqb_query_oper (
    id_vqb_oper          INTEGER REFERENCES vqb_oper,
    id_vqb_field         INTEGER REFERENCES vqb_field,
    id_vqb_field_right   INTEGER REFERENCES vqb_field,
    vqb_field_right      VARCHAR(100),
    id_vqb_oper_hor_list INTEGER REFERENCES vqb_oper_hor_list
);

-- Column types: 1, 3 and 4 quote the literals compared with them.
INSERT INTO vqb_datatype VALUES
    (1, 'VARCHAR'),
    (2, 'INT'),
    (3, 'DATETIME'),
    (4, 'NVARCHAR'),
    (5, 'MONEY');

-- Operators; the comparison signs carry their own blanks.
INSERT INTO vqb_oper VALUES
    (1, ' = '),
    (2, ' <> '),
    (3, ' > '),
    (4, ' < '),
    (5, ' >= '),
    (6, ' <= '),
    (7, 'LIKE'),
    (8, 'NOT LIKE'),
    (9, '%LIKE'),
    (10, 'LIKE%'),
    (11, 'IS NULL'),
    (12, 'IS NOT NULL');

-- The payment orders' table as a source object. The statement is written as SQL Server runs
-- it; the builder turns it into a select of SQLite or PostgreSQL.
INSERT INTO vqb_object VALUES
    (1, 'pp', 'INSERT INTO #pp SELECT id, PlatNum, PlatDate, summa, Inn_debet, Name_debet, '
              || 'Inn_credit, Name_credit, description FROM Platechky');

INSERT INTO vqb_field VALUES
    (1, 1, 'Ключ', 'id', NULL, 2, 0),
    (2, 1, 'Номер', 'PlatNum', NULL, 1, 10),
    (3, 1, 'Дата', 'PlatDate', NULL, 3, 0),
    (4, 1, 'Сумма', 'summa', NULL, 5, 0),
    (5, 1, 'ИНН плательщика', 'Inn_debet', NULL, 1, 12),
    (6, 1, 'Плательщик', 'Name_debet', NULL, 1, 160),
    (7, 1, 'ИНН получателя', 'Inn_credit', NULL, 1, 12),
    (8, 1, 'Получатель', 'Name_credit', NULL, 1, 160),
    (9, 1, 'Назначение платежа', 'description', NULL, 1, 255);

-- The register of payment orders: the orders of a date range, by date, number and key. The
-- template gives @DateFrom@ and @DateTo@.
INSERT INTO vqb_query VALUES (1, 'Реестр платежных поручений', 0);
INSERT INTO vqb_query_object VALUES (1, 1);
INSERT INTO vqb_query_field VALUES
    (1, 1, 0, 3),
    (1, 2, 1, 2),
    (1, 3, 1, 1),
    (1, 4, 1, 0),
    (1, 7, 1, 0),
    (1, 8, 1, 0),
    (1, 9, 1, 0);
INSERT INTO vqb_oper_ver_list VALUES (1, 1), (2, 1);
INSERT INTO vqb_oper_hor_list VALUES (1, 1), (2, 2);
INSERT INTO vqb_query_oper VALUES
    (5, 3, NULL, '@DateFrom@', 1),
    (6, 3, NULL, '@DateTo@', 2);
-- END query-builder metadata

-- The schema version the program upgrades from.
PRAGMA user_version = 10;
