-- Тарвин: the database on SQLite.
-- Names are folded to lower case: the program writes them in any case and in brackets, and its
-- statements are translated to these quoted names. Money is REAL, so that every amount and every
-- product or sum of amounts comes back as one kind of number; the program reads it rounded to
-- four decimals. Dates are 'yyyy-mm-dd' text and date-times 'yyyy-mm-dd hh:mm:ss', which order
-- correctly as text.

CREATE TABLE "товар" (
    "id" INTEGER PRIMARY KEY AUTOINCREMENT,
    "named" TEXT,
    "id_producer" INTEGER,
    "n1" TEXT,
    "n2" TEXT,
    "n3" TEXT,
    "price" REAL,
    "in" INTEGER DEFAULT 0,
    "out" INTEGER DEFAULT 0,
    "remainder" INTEGER DEFAULT 0
);

CREATE TABLE "товар_категория_товара" (
    "id_goods" INTEGER,
    "id_category" INTEGER
);

CREATE TABLE "категории товаров" (
    "id" INTEGER PRIMARY KEY AUTOINCREMENT,
    "pid" INTEGER,
    "named" TEXT
);

CREATE TABLE "производители" (
    "id" INTEGER PRIMARY KEY AUTOINCREMENT,
    "named" TEXT,
    "id_country" INTEGER,
    "description" TEXT
);

CREATE TABLE "страны" (
    "id" INTEGER PRIMARY KEY AUTOINCREMENT,
    "named" TEXT,
    "named_short" TEXT,
    "abr" TEXT
);

CREATE TABLE "поставщики" (
    "id" INTEGER PRIMARY KEY AUTOINCREMENT,
    "named" TEXT,
    "turnto" TEXT,
    "position" TEXT,
    "phone" TEXT,
    "fax" TEXT
);

CREATE TABLE "приход" (
    "id" INTEGER PRIMARY KEY AUTOINCREMENT,
    "id_goods" INTEGER,
    "quantity" INTEGER,
    "price" REAL,
    "date" DATE,
    "id_maker" INTEGER,
    "ord" INTEGER
);

CREATE TABLE "уход" (
    "id" INTEGER PRIMARY KEY AUTOINCREMENT,
    "id_goods" INTEGER,
    "quantity" INTEGER,
    "price" REAL,
    "date" DATE
);

CREATE TABLE "список печати ценников" (
    "id_goods" INTEGER UNIQUE
);

CREATE TABLE "лист заказа" (
    "id_goods" INTEGER,
    "date" DATE,
    "quantity" INTEGER,
    "id_list" INTEGER
);

CREATE TABLE "список листов заказа" (
    "id" INTEGER,
    "named" TEXT
);

CREATE TABLE "корзина" (
    "id_goods" INTEGER UNIQUE,
    "num" INTEGER
);

CREATE TABLE "товарный чек" (
    "id" INTEGER PRIMARY KEY AUTOINCREMENT,
    "named" TEXT,
    "date" DATETIME,
    "date_payed" DATE
);

CREATE TABLE "чек_товар" (
    "id_check" INTEGER,
    "id_goods" INTEGER,
    "num" INTEGER
);

CREATE TABLE "владелец" (
    "id" INTEGER PRIMARY KEY,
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
CREATE INDEX "список_листов_по_номеру" ON "список листов заказа" ("id");
CREATE INDEX "чек_товар_по_чеку" ON "чек_товар" ("id_check", "id_goods");
