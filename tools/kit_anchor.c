/* Keeps a library with no sources of its own yet a valid target. */
int qv_kit_anchor;
