gcc host.c $(pkg-config --cflags --libs numbrel-component) \
    -Wl,-rpath,"$(pkg-config --variable=libdir numbrel-component)" -o host && ./host
