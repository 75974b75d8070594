# make run   builds and starts Pentavore
# make test  builds and runs every test
# make bench builds and runs the benchmarks

JOBS ?= $(shell nproc)

.PHONY: run test bench deps app clean

deps:
	@bash scripts/install-deps.sh

app: deps
	cmake -S . -B build/app -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPENTAVORE_TESTS=OFF
	cmake --build build/app -j $(JOBS)

run: app
	./build/app/pentavore

test: deps
	cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPENTAVORE_SANITIZE=ON
	cmake --build build/test -j $(JOBS)
	cd build/test && ctest --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPENTAVORE_TESTS=OFF -DPENTAVORE_BENCH=ON
	cmake --build build/bench -j $(JOBS)
	for b in build/bench/bench_*; do if [ -f "$$b" ] && [ -x "$$b" ]; then "$$b"; fi; done

clean:
	rm -rf build
