numbrel -e 'sum(1,2,3)^2'                        # 36
numbrel /usr/share/numbrel/sample/simple.txt     # the sample sheet, with its results
