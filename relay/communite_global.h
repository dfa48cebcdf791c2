/*
 * Exports marked symbols while the library is built, imports them elsewhere.
 */
#pragma once

#include <QtGlobal>

#if defined(SONVI_COMMUNITE_LIBRARY)
#define COMMUNITE_EXPORT Q_DECL_EXPORT
#else
#define COMMUNITE_EXPORT Q_DECL_IMPORT
#endif
