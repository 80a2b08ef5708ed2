-- Тарвин: the database on SQLite.
-- Names are folded to lower case: the program writes them in any case and in brackets, and its
-- statements are translated to these quoted names. Money is REAL, so that every amount and every
-- product or sum of amounts comes back as one kind of number; the program reads it rounded to
-- four decimals. Dates are 'yyyy-mm-dd' text and date-times 'yyyy-mm-dd hh:mm:ss', which order
-- correctly as text. SQLite would store any value in any column; the checks make a quantity that is
-- not a whole number, a price that is not a number or a date that is not a date fail as they would
-- on a typed database, instead of landing in the counters. Whole numbers keep to 32 bits, as the
-- integer of PostgreSQL does; the data layer knows these checks by their name int32.

CREATE TABLE "товар" (
    "id" INTEGER PRIMARY KEY AUTOINCREMENT
        CONSTRAINT int32 CHECK ("id" BETWEEN -2147483648 AND 2147483647),
    "named" TEXT,
    "id_producer" INTEGER CHECK (typeof("id_producer") IN ('integer', 'null'))
        CONSTRAINT int32 CHECK ("id_producer" BETWEEN -2147483648 AND 2147483647),
    "n1" TEXT,
    "n2" TEXT,
    "n3" TEXT,
    "price" REAL CHECK (typeof("price") IN ('real', 'null')),
    "in" INTEGER DEFAULT 0 CHECK (typeof("in") IN ('integer', 'null'))
        CONSTRAINT int32 CHECK ("in" BETWEEN -2147483648 AND 2147483647),
    "out" INTEGER DEFAULT 0 CHECK (typeof("out") IN ('integer', 'null'))
        CONSTRAINT int32 CHECK ("out" BETWEEN -2147483648 AND 2147483647),
    "remainder" INTEGER DEFAULT 0 CHECK (typeof("remainder") IN ('integer', 'null'))
        CONSTRAINT int32 CHECK ("remainder" BETWEEN -2147483648 AND 2147483647)
);

CREATE TABLE "товар_категория_товара" (
    "id_goods" INTEGER CHECK (typeof("id_goods") IN ('integer', 'null'))
        CONSTRAINT int32 CHECK ("id_goods" BETWEEN -2147483648 AND 2147483647),
    "id_category" INTEGER CHECK (typeof("id_category") IN ('integer', 'null'))
        CONSTRAINT int32 CHECK ("id_category" BETWEEN -2147483648 AND 2147483647)
);

CREATE TABLE "категории товаров" (
    "id" INTEGER PRIMARY KEY AUTOINCREMENT
        CONSTRAINT int32 CHECK ("id" BETWEEN -2147483648 AND 2147483647),
    "pid" INTEGER CHECK (typeof("pid") IN ('integer', 'null'))
        CONSTRAINT int32 CHECK ("pid" BETWEEN -2147483648 AND 2147483647),
    "named" TEXT
);

CREATE TABLE "производители" (
    "id" INTEGER PRIMARY KEY AUTOINCREMENT
        CONSTRAINT int32 CHECK ("id" BETWEEN -2147483648 AND 2147483647),
    "named" TEXT,
    "id_country" INTEGER CHECK (typeof("id_country") IN ('integer', 'null'))
        CONSTRAINT int32 CHECK ("id_country" BETWEEN -2147483648 AND 2147483647),
    "description" TEXT
);

CREATE TABLE "страны" (
    "id" INTEGER PRIMARY KEY AUTOINCREMENT
        CONSTRAINT int32 CHECK ("id" BETWEEN -2147483648 AND 2147483647),
    "named" TEXT,
    "named_short" TEXT,
    "abr" TEXT
);

CREATE TABLE "поставщики" (
    "id" INTEGER PRIMARY KEY AUTOINCREMENT
        CONSTRAINT int32 CHECK ("id" BETWEEN -2147483648 AND 2147483647),
    "named" TEXT,
    "turnto" TEXT,
    "position" TEXT,
    "phone" TEXT,
    "fax" TEXT
);

CREATE TABLE "приход" (
    "id" INTEGER PRIMARY KEY AUTOINCREMENT
        CONSTRAINT int32 CHECK ("id" BETWEEN -2147483648 AND 2147483647),
    "id_goods" INTEGER CHECK (typeof("id_goods") IN ('integer', 'null'))
        CONSTRAINT int32 CHECK ("id_goods" BETWEEN -2147483648 AND 2147483647),
    "quantity" INTEGER CHECK (typeof("quantity") IN ('integer', 'null'))
        CONSTRAINT int32 CHECK ("quantity" BETWEEN -2147483648 AND 2147483647),
    "price" REAL CHECK (typeof("price") IN ('real', 'null')),
    "date" DATE CHECK ("date" IS NULL OR (typeof("date") = 'text' AND date("date") IS NOT NULL)),
    "id_maker" INTEGER CHECK (typeof("id_maker") IN ('integer', 'null'))
        CONSTRAINT int32 CHECK ("id_maker" BETWEEN -2147483648 AND 2147483647),
    "ord" INTEGER CHECK (typeof("ord") IN ('integer', 'null'))
        CONSTRAINT int32 CHECK ("ord" BETWEEN -2147483648 AND 2147483647)
);

CREATE TABLE "уход" (
    "id" INTEGER PRIMARY KEY AUTOINCREMENT
        CONSTRAINT int32 CHECK ("id" BETWEEN -2147483648 AND 2147483647),
    "id_goods" INTEGER CHECK (typeof("id_goods") IN ('integer', 'null'))
        CONSTRAINT int32 CHECK ("id_goods" BETWEEN -2147483648 AND 2147483647),
    "quantity" INTEGER CHECK (typeof("quantity") IN ('integer', 'null'))
        CONSTRAINT int32 CHECK ("quantity" BETWEEN -2147483648 AND 2147483647),
    "price" REAL CHECK (typeof("price") IN ('real', 'null')),
    "date" DATE CHECK ("date" IS NULL OR (typeof("date") = 'text' AND date("date") IS NOT NULL))
);

CREATE TABLE "список печати ценников" (
    "id_goods" INTEGER UNIQUE CHECK (typeof("id_goods") IN ('integer', 'null'))
        CONSTRAINT int32 CHECK ("id_goods" BETWEEN -2147483648 AND 2147483647)
);

CREATE TABLE "лист заказа" (
    "id_goods" INTEGER CHECK (typeof("id_goods") IN ('integer', 'null'))
        CONSTRAINT int32 CHECK ("id_goods" BETWEEN -2147483648 AND 2147483647),
    "date" DATE CHECK ("date" IS NULL OR (typeof("date") = 'text' AND date("date") IS NOT NULL)),
    "quantity" INTEGER CHECK (typeof("quantity") IN ('integer', 'null'))
        CONSTRAINT int32 CHECK ("quantity" BETWEEN -2147483648 AND 2147483647),
    "id_list" INTEGER CHECK (typeof("id_list") IN ('integer', 'null'))
        CONSTRAINT int32 CHECK ("id_list" BETWEEN -2147483648 AND 2147483647)
);

-- The program gives a sheet its ID; the key keeps two sheets from sharing one, and so their lines.
CREATE TABLE "список листов заказа" (
    "id" INTEGER UNIQUE CHECK (typeof("id") IN ('integer', 'null'))
        CONSTRAINT int32 CHECK ("id" BETWEEN -2147483648 AND 2147483647),
    "named" TEXT
);

CREATE TABLE "корзина" (
    "id_goods" INTEGER UNIQUE CHECK (typeof("id_goods") IN ('integer', 'null'))
        CONSTRAINT int32 CHECK ("id_goods" BETWEEN -2147483648 AND 2147483647),
    "num" INTEGER CHECK (typeof("num") IN ('integer', 'null'))
        CONSTRAINT int32 CHECK ("num" BETWEEN -2147483648 AND 2147483647)
);

CREATE TABLE "товарный чек" (
    "id" INTEGER PRIMARY KEY AUTOINCREMENT
        CONSTRAINT int32 CHECK ("id" BETWEEN -2147483648 AND 2147483647),
    "named" TEXT,
    "date" DATETIME CHECK ("date" IS NULL OR (typeof("date") = 'text' AND datetime("date") IS NOT NULL)),
    "date_payed" DATE CHECK ("date_payed" IS NULL OR (typeof("date_payed") = 'text' AND date("date_payed") IS NOT NULL))
);

CREATE TABLE "чек_товар" (
    "id_check" INTEGER CHECK (typeof("id_check") IN ('integer', 'null'))
        CONSTRAINT int32 CHECK ("id_check" BETWEEN -2147483648 AND 2147483647),
    "id_goods" INTEGER CHECK (typeof("id_goods") IN ('integer', 'null'))
        CONSTRAINT int32 CHECK ("id_goods" BETWEEN -2147483648 AND 2147483647),
    "num" INTEGER CHECK (typeof("num") IN ('integer', 'null'))
        CONSTRAINT int32 CHECK ("num" BETWEEN -2147483648 AND 2147483647)
);

CREATE TABLE "владелец" (
    "id" INTEGER PRIMARY KEY
        CONSTRAINT int32 CHECK ("id" BETWEEN -2147483648 AND 2147483647),
    "named" TEXT,
    "phone" TEXT
);

-- For the joins of the lists and their periods; nothing relies on them for correctness.
CREATE INDEX "товар_производитель" ON "товар" ("id_producer");
CREATE INDEX "товар_категория_по_товару" ON "товар_категория_товара" ("id_goods");
CREATE INDEX "товар_категория_по_категории" ON "товар_категория_товара" ("id_category");
CREATE INDEX "категории_по_родителю" ON "категории товаров" ("pid");
CREATE INDEX "приход_по_товару" ON "приход" ("id_goods");
CREATE INDEX "приход_по_дате" ON "приход" ("date");
CREATE INDEX "уход_по_товару" ON "уход" ("id_goods");
CREATE INDEX "уход_по_дате" ON "уход" ("date");
CREATE INDEX "лист_заказа_по_листу" ON "лист заказа" ("id_list", "id_goods");
-- A receipt holds an article on one line: a second insert of the pair fails, and the program adds
-- the piece to the line there is (two workstations may add the same article at once).
CREATE UNIQUE INDEX "чек_товар_по_чеку" ON "чек_товар" ("id_check", "id_goods");

-- The search over all goods. Part numbers are compared normalised: Latin letters in upper case, the
-- Cyrillic look-alikes (А В Е К М Н О Р С Т Х) as Latin ones, no blanks, dashes, dots or slashes; the
-- data layer's NormalisedPartNumber does the same to the typed text. Built of SQLite's own functions
-- only (its upper() is replaced on the program's connections), so every tool reads the same column,
-- in two steps because the parser allows only so many nested calls. The three numbers are joined by
-- the control character 31, which no typed text may hold, so no match spans two. A contentless
-- trigram index over the name and the numbers serves substring searches of three characters and
-- more; the triggers keep it current. The database tool runs this part on its own for a database
-- made before it.
-- search:
ALTER TABLE "товар" ADD COLUMN "numbers_latin" TEXT GENERATED ALWAYS AS (
    replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(coalesce("n1", '') || char(31) || coalesce("n2", '') || char(31) || coalesce("n3", ''), 'a', 'A'), 'b', 'B'), 'c', 'C'), 'd', 'D'), 'e', 'E'), 'f', 'F'), 'g', 'G'), 'h', 'H'), 'i', 'I'), 'j', 'J'), 'k', 'K'), 'l', 'L'), 'm', 'M'), 'n', 'N'), 'o', 'O'), 'p', 'P'), 'q', 'Q'), 'r', 'R'), 's', 'S'), 't', 'T'), 'u', 'U'), 'v', 'V'), 'w', 'W'), 'x', 'X'), 'y', 'Y'), 'z', 'Z')) VIRTUAL;
ALTER TABLE "товар" ADD COLUMN "numbers" TEXT GENERATED ALWAYS AS (
    replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace("numbers_latin", 'А', 'A'), 'В', 'B'), 'Е', 'E'), 'К', 'K'), 'М', 'M'), 'Н', 'H'), 'О', 'O'), 'Р', 'P'), 'С', 'C'), 'Т', 'T'), 'Х', 'X'), 'а', 'A'), 'в', 'B'), 'е', 'E'), 'к', 'K'), 'м', 'M'), 'н', 'H'), 'о', 'O'), 'р', 'P'), 'с', 'C'), 'т', 'T'), 'х', 'X'), ' ', ''), '-', ''), '.', ''), '/', '')) VIRTUAL;
CREATE VIRTUAL TABLE "товар_поиск" USING fts5("named", "numbers", content='', tokenize='trigram');
INSERT INTO "товар_поиск" (rowid, "named", "numbers") SELECT "id", "named", "numbers" FROM "товар";
CREATE TRIGGER "товар_поиск_вставка" AFTER INSERT ON "товар" BEGIN
    INSERT INTO "товар_поиск" (rowid, "named", "numbers") VALUES (new."id", new."named", new."numbers")
    ; END;
CREATE TRIGGER "товар_поиск_удаление" AFTER DELETE ON "товар" BEGIN
    INSERT INTO "товар_поиск" ("товар_поиск", rowid, "named", "numbers")
        VALUES ('delete', old."id", old."named", old."numbers")
    ; END;
CREATE TRIGGER "товар_поиск_изменение" AFTER UPDATE OF "id", "named", "n1", "n2", "n3" ON "товар" BEGIN
    INSERT INTO "товар_поиск" ("товар_поиск", rowid, "named", "numbers")
        VALUES ('delete', old."id", old."named", old."numbers")
    ; INSERT INTO "товар_поиск" (rowid, "named", "numbers") VALUES (new."id", new."named", new."numbers")
    ; END;

-- The token of a sale: a random UUID of the program's own, written in the sale's transaction, unique
-- where there is one (older sales, and those of the basket and the receipts, have none). When the
-- connection breaks while a sale's COMMIT is on its way, the program finds by it, once connected
-- again, whether the server recorded the sale; a file has no such break, but keeps the same rows.
-- The database tool runs this part on its own for a database made before it.
-- sale tokens:
ALTER TABLE "уход" ADD COLUMN "token" TEXT
    CHECK ("token" IS NULL OR (typeof("token") = 'text' AND length("token") = 36));
CREATE UNIQUE INDEX "уход_по_метке" ON "уход" ("token") WHERE "token" IS NOT NULL;
