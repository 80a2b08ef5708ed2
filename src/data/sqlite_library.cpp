#include "core/lazy_library.h"

#include <cstdarg>
#include <sqlite3.h>
#include <type_traits>

// The SQLite functions the program calls itself, each loaded on its first call: the program links
// no libsqlite3, whose loading and relocation were a good part of every start. Qt's SQLite driver
// has loaded the same library by the time a connection exists (the data layer works on the handle
// the driver opened); the database tool and the tests load it here. Each throws TarvinError when
// the library is missing, and is resolved once (when that throws, the next call tries again).
// A new call into SQLite needs its function here: the link names any that lacks one.
namespace {

LazyLibrary &libsqlite3()
{
    static LazyLibrary library(QStringLiteral("sqlite3"), 0, QStringLiteral("libsqlite3-0"));
    return library;
}

// Function is a plain function type such as int(sqlite3 *), and the result is a pointer to it. A C
// symbol carries no type, so a wrong Function would show only when the pointer is called.
template <class Function> Function *sqlite(const char *name)
{
    return libsqlite3().function<Function>(name);
}

// The library's function of the stand-in's name and type, resolved on the first call.
template <auto &StandIn, class... Args> auto forward(const char *name, Args... args)
{
    // Each StandIn makes its own instantiation and so has its own f. StandIn serves for its type
    // alone; calling it here would recurse. The text must name the same function as the template
    // argument, because the compiler does not compare them.
    static const auto f = sqlite<std::remove_reference_t<decltype(StandIn)>>(name);
    // Serves void functions too: C++ lets a void function return a void expression, so they need
    // no second template.
    return f(args...);
}

} // namespace

extern "C" {

// The options the data layer sets take an int and an int * (SQLITE_DBCONFIG_DQS_DML and the like).
int sqlite3_db_config(sqlite3 *a0, int a1, ...)
{
    // A C variadic function cannot hand its own "..." on, so the arguments are read out and passed
    // again. Resolving f before va_start means that a throw leaves no va_list open.
    static const auto f = sqlite<decltype(sqlite3_db_config)>("sqlite3_db_config");
    va_list rest;
    va_start(rest, a1);
    // Read in separate statements, since the order in which call arguments are evaluated is not
    // fixed and va_arg must take the int before the pointer. An option with other argument types,
    // such as SQLITE_DBCONFIG_MAINDBNAME with its string, does not fit this reading.
    const int value = va_arg(rest, int);
    int *const given = va_arg(rest, int *);
    va_end(rest);
    return f(a0, a1, value, given);
}

int sqlite3_backup_finish(sqlite3_backup *a0)
{
    return forward<sqlite3_backup_finish>("sqlite3_backup_finish", a0);
}

sqlite3_backup *sqlite3_backup_init(sqlite3 *a0, const char *a1, sqlite3 *a2, const char *a3)
{
    return forward<sqlite3_backup_init>("sqlite3_backup_init", a0, a1, a2, a3);
}

int sqlite3_backup_pagecount(sqlite3_backup *a0)
{
    return forward<sqlite3_backup_pagecount>("sqlite3_backup_pagecount", a0);
}

int sqlite3_backup_remaining(sqlite3_backup *a0)
{
    return forward<sqlite3_backup_remaining>("sqlite3_backup_remaining", a0);
}

int sqlite3_backup_step(sqlite3_backup *a0, int a1)
{
    return forward<sqlite3_backup_step>("sqlite3_backup_step", a0, a1);
}

// The destructor a4 is passed on as a pointer value and not called here, so the special values
// SQLITE_STATIC and SQLITE_TRANSIENT reach the library unchanged. With SQLITE_STATIC the caller
// must keep the bytes alive while they are bound.
int sqlite3_bind_blob(sqlite3_stmt *a0, int a1, const void *a2, int a3, void (*a4)(void *))
{
    return forward<sqlite3_bind_blob>("sqlite3_bind_blob", a0, a1, a2, a3, a4);
}

int sqlite3_bind_double(sqlite3_stmt *a0, int a1, double a2)
{
    return forward<sqlite3_bind_double>("sqlite3_bind_double", a0, a1, a2);
}

int sqlite3_bind_int(sqlite3_stmt *a0, int a1, int a2)
{
    return forward<sqlite3_bind_int>("sqlite3_bind_int", a0, a1, a2);
}

int sqlite3_bind_int64(sqlite3_stmt *a0, int a1, sqlite3_int64 a2)
{
    return forward<sqlite3_bind_int64>("sqlite3_bind_int64", a0, a1, a2);
}

int sqlite3_bind_null(sqlite3_stmt *a0, int a1)
{
    return forward<sqlite3_bind_null>("sqlite3_bind_null", a0, a1);
}

int sqlite3_bind_parameter_count(sqlite3_stmt *a0)
{
    return forward<sqlite3_bind_parameter_count>("sqlite3_bind_parameter_count", a0);
}

int sqlite3_bind_text(sqlite3_stmt *a0, int a1, const char *a2, int a3, void (*a4)(void *))
{
    return forward<sqlite3_bind_text>("sqlite3_bind_text", a0, a1, a2, a3, a4);
}

int sqlite3_busy_timeout(sqlite3 *a0, int a1)
{
    return forward<sqlite3_busy_timeout>("sqlite3_busy_timeout", a0, a1);
}

int sqlite3_changes(sqlite3 *a0)
{
    return forward<sqlite3_changes>("sqlite3_changes", a0);
}

int sqlite3_close(sqlite3 *a0)
{
    return forward<sqlite3_close>("sqlite3_close", a0);
}

int sqlite3_close_v2(sqlite3 *a0)
{
    return forward<sqlite3_close_v2>("sqlite3_close_v2", a0);
}

// The pointer belongs to the statement and dies with the next step, reset or finalize, so bytes
// needed longer must be copied.
const void *sqlite3_column_blob(sqlite3_stmt *a0, int a1)
{
    return forward<sqlite3_column_blob>("sqlite3_column_blob", a0, a1);
}

int sqlite3_column_bytes(sqlite3_stmt *a0, int a1)
{
    return forward<sqlite3_column_bytes>("sqlite3_column_bytes", a0, a1);
}

int sqlite3_column_count(sqlite3_stmt *a0)
{
    return forward<sqlite3_column_count>("sqlite3_column_count", a0);
}

const char *sqlite3_column_decltype(sqlite3_stmt *a0, int a1)
{
    return forward<sqlite3_column_decltype>("sqlite3_column_decltype", a0, a1);
}

double sqlite3_column_double(sqlite3_stmt *a0, int a1)
{
    return forward<sqlite3_column_double>("sqlite3_column_double", a0, a1);
}

int sqlite3_column_int(sqlite3_stmt *a0, int a1)
{
    return forward<sqlite3_column_int>("sqlite3_column_int", a0, a1);
}

sqlite3_int64 sqlite3_column_int64(sqlite3_stmt *a0, int a1)
{
    return forward<sqlite3_column_int64>("sqlite3_column_int64", a0, a1);
}

const char *sqlite3_column_name(sqlite3_stmt *a0, int a1)
{
    return forward<sqlite3_column_name>("sqlite3_column_name", a0, a1);
}

const unsigned char *sqlite3_column_text(sqlite3_stmt *a0, int a1)
{
    return forward<sqlite3_column_text>("sqlite3_column_text", a0, a1);
}

int sqlite3_column_type(sqlite3_stmt *a0, int a1)
{
    return forward<sqlite3_column_type>("sqlite3_column_type", a0, a1);
}

// When registration fails SQLite does not call a5, so a3 stays the caller's to free;
// sqlite3_create_function_v2 does call its destructor a8 on failure.
int sqlite3_create_collation_v2(sqlite3 *a0, const char *a1, int a2, void *a3,
                                int (*a4)(void *, int, const void *, int, const void *), void (*a5)(void *))
{
    return forward<sqlite3_create_collation_v2>("sqlite3_create_collation_v2", a0, a1, a2, a3, a4, a5);
}

int sqlite3_create_function_v2(sqlite3 *a0, const char *a1, int a2, int a3, void *a4,
                               void (*a5)(sqlite3_context *, int, sqlite3_value **),
                               void (*a6)(sqlite3_context *, int, sqlite3_value **), void (*a7)(sqlite3_context *),
                               void (*a8)(void *))
{
    return forward<sqlite3_create_function_v2>("sqlite3_create_function_v2", a0, a1, a2, a3, a4, a5, a6, a7, a8);
}

const char *sqlite3_errmsg(sqlite3 *a0)
{
    return forward<sqlite3_errmsg>("sqlite3_errmsg", a0);
}

const char *sqlite3_errstr(int a0)
{
    return forward<sqlite3_errstr>("sqlite3_errstr", a0);
}

int sqlite3_exec(sqlite3 *a0, const char *a1, int (*a2)(void *, int, char **, char **), void *a3, char **a4)
{
    return forward<sqlite3_exec>("sqlite3_exec", a0, a1, a2, a3, a4);
}

int sqlite3_finalize(sqlite3_stmt *a0)
{
    return forward<sqlite3_finalize>("sqlite3_finalize", a0);
}

// Frees with the library's own allocator, the one that made the message sqlite3_exec leaves in a4;
// plain free() or delete would not match it.
void sqlite3_free(void *a0)
{
    forward<sqlite3_free>("sqlite3_free", a0);
}

int sqlite3_get_autocommit(sqlite3 *a0)
{
    return forward<sqlite3_get_autocommit>("sqlite3_get_autocommit", a0);
}

void *sqlite3_get_auxdata(sqlite3_context *a0, int a1)
{
    return forward<sqlite3_get_auxdata>("sqlite3_get_auxdata", a0, a1);
}

sqlite3_int64 sqlite3_last_insert_rowid(sqlite3 *a0)
{
    return forward<sqlite3_last_insert_rowid>("sqlite3_last_insert_rowid", a0);
}

// A failed open can still leave a handle in a1, which needs closing like any other.
int sqlite3_open(const char *a0, sqlite3 **a1)
{
    return forward<sqlite3_open>("sqlite3_open", a0, a1);
}

int sqlite3_open_v2(const char *a0, sqlite3 **a1, int a2, const char *a3)
{
    return forward<sqlite3_open_v2>("sqlite3_open_v2", a0, a1, a2, a3);
}

int sqlite3_prepare_v2(sqlite3 *a0, const char *a1, int a2, sqlite3_stmt **a3, const char **a4)
{
    return forward<sqlite3_prepare_v2>("sqlite3_prepare_v2", a0, a1, a2, a3, a4);
}

int sqlite3_reset(sqlite3_stmt *a0)
{
    return forward<sqlite3_reset>("sqlite3_reset", a0);
}

void sqlite3_result_error(sqlite3_context *a0, const char *a1, int a2)
{
    return forward<sqlite3_result_error>("sqlite3_result_error", a0, a1, a2);
}

void sqlite3_result_int(sqlite3_context *a0, int a1)
{
    return forward<sqlite3_result_int>("sqlite3_result_int", a0, a1);
}

void sqlite3_result_null(sqlite3_context *a0)
{
    return forward<sqlite3_result_null>("sqlite3_result_null", a0);
}

void sqlite3_result_text(sqlite3_context *a0, const char *a1, int a2, void (*a3)(void *))
{
    return forward<sqlite3_result_text>("sqlite3_result_text", a0, a1, a2, a3);
}

void sqlite3_result_text64(sqlite3_context *a0, const char *a1, sqlite3_uint64 a2, void (*a3)(void *), unsigned char a4)
{
    return forward<sqlite3_result_text64>("sqlite3_result_text64", a0, a1, a2, a3, a4);
}

void sqlite3_result_value(sqlite3_context *a0, sqlite3_value *a1)
{
    return forward<sqlite3_result_value>("sqlite3_result_value", a0, a1);
}

// SQLite may drop the value at once and call a3 on it, so a2 is not to be used after this call;
// sqlite3_get_auxdata can return null even for a value just set.
void sqlite3_set_auxdata(sqlite3_context *a0, int a1, void *a2, void (*a3)(void *))
{
    return forward<sqlite3_set_auxdata>("sqlite3_set_auxdata", a0, a1, a2, a3);
}

int sqlite3_sleep(int a0)
{
    return forward<sqlite3_sleep>("sqlite3_sleep", a0);
}

int sqlite3_step(sqlite3_stmt *a0)
{
    return forward<sqlite3_step>("sqlite3_step", a0);
}

int sqlite3_value_bytes(sqlite3_value *a0)
{
    return forward<sqlite3_value_bytes>("sqlite3_value_bytes", a0);
}

const unsigned char *sqlite3_value_text(sqlite3_value *a0)
{
    return forward<sqlite3_value_text>("sqlite3_value_text", a0);
}

int sqlite3_value_type(sqlite3_value *a0)
{
    return forward<sqlite3_value_type>("sqlite3_value_type", a0);
}

} // extern "C"
