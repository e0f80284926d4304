gcc -std=c89 -pedantic embed.c $(pkg-config --cflags --libs numbrel) \
    -Wl,-rpath,"$(pkg-config --variable=libdir numbrel)" -o embed
