# The runs behind tinyproxy share these (e2e_lib.sh sources this file).
# Their client serves 10.77.0.1, an address of the test network's own.

# start_proxy LOG_LEVEL [CONFIG_LINE...]: the service's address, $service,
# on the loopback; tinyproxy on 127.0.0.1:3128, wanting user member and
# password s3cret, logging to $artifacts/tinyproxy.log; and a bridge to it
# from $bridge, the one way the client's own network reaches it. Both take
# connections once this returns, and end with the script.
start_proxy() {
    real_client=$client
    service=10.77.0.1
    ip addr add "$service/32" dev lo
    printf '%s\n' 'Port 3128' 'Listen 127.0.0.1' 'Timeout 30' 'Allow 127.0.0.1' 'BasicAuth member s3cret' \
        "LogFile \"$artifacts/tinyproxy.log\"" "LogLevel $1" "PidFile \"$work/tinyproxy.pid\"" "${@:2}" >"$work/tinyproxy.conf"
    : >"$artifacts/tinyproxy.log"
    tinyproxy -d -c "$work/tinyproxy.conf" &
    at_exit "kill $!"
    bridge=$work/proxy.sock
    socat "UNIX-LISTEN:$bridge,fork" TCP:127.0.0.1:3128 &
    # The far end of the bridge, in the client's network, outlives the client.
    at_exit "kill $!; pkill -f 'UNIX-CONNECT:$bridge'"
    wait_for_port 127.0.0.1 3128 10 || fail "tinyproxy did not start"
    wait_until 10 test -S "$bridge" || fail "the bridge to the proxy did not start"
}

# behind_proxy VARIABLE PORT SERVICE_PORT: sets client to a command that
# runs the real client in a network of its own, with the proxy named in
# VARIABLE at 127.0.0.1:PORT; the bridge listens on 3128 only, and the
# service's address has no route there (checked on SERVICE_PORT).
behind_proxy() {
    client=$work/client-behind-proxy-$2
    cat >"$client" <<SCRIPT
#!/usr/bin/env bash
exec unshare --net bash -c '
    ip link set lo up
    if (exec 3<>/dev/tcp/$service/$3) 2>/dev/null; then echo "the service answers directly" >&2; exit 1; fi
    socat TCP-LISTEN:3128,bind=127.0.0.1,fork,reuseaddr UNIX-CONNECT:$bridge &
    for try in \$(seq 100); do (exec 3<>/dev/tcp/127.0.0.1/3128) 2>/dev/null && break; sleep 0.05; done
    exec env $1=http://member:s3cret@127.0.0.1:$2 "$real_client"'
SCRIPT
    chmod +x "$client"
}
