// zox_private.h - the core's start-up and shut-down tables, which name every module of
// the base. Start-up stops what it started when a module fails to start, through the
// shut-down table.
#pragma once

// One step of the start-up order: the module's tag and its start function.
struct zox__ModuleStart {
    const char *tag;
    int (*start)(int flags);
};

// Starts the modules of a start table in order, each with flags 0. When one fails, the
// pending messages are printed, the modules started before it are stopped (the steps
// of the shut-down table with their tags, in shut-down order) and its status returned.
int zox__StartModules(const zox__ModuleStart *table, int count);

// One step of the shut-down order: the tag of the module it stops (empty for a step
// that stops no started module) and its stop function.
struct zox__ModuleStop {
    const char *tag;
    int (*stop)(int flags);
};

extern const zox__ModuleStop zox__StopTable[];
extern const int zox__StopCount;

// A module stop that does nothing; it holds a place in the shut-down order.
int zox__NoTerminate(int flags);
