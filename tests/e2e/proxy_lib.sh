# The runs behind tinyproxy share these. Sourced after e2e_lib.sh by a test
# that set service, the address the client serves.

# start_proxy LOG_LEVEL [CONFIG_LINE...]: tinyproxy on 127.0.0.1:3128,
# wanting user member and password s3cret, logging to
# $artifacts/tinyproxy.log; and a bridge to it from $work/proxy.sock, the one
# way the client's own network reaches it. Sets proxy_pid, bridge and
# bridge_pid; the caller ends them.
start_proxy() {
    local level=$1
    shift
    {
        cat <<CONF
Port 3128
Listen 127.0.0.1
Timeout 30
Allow 127.0.0.1
BasicAuth member s3cret
LogFile "$artifacts/tinyproxy.log"
LogLevel $level
PidFile "$work/tinyproxy.pid"
CONF
        printf '%s\n' "$@"
    } >"$work/tinyproxy.conf"
    : >"$artifacts/tinyproxy.log"
    tinyproxy -d -c "$work/tinyproxy.conf" &
    proxy_pid=$!
    bridge=$work/proxy.sock
    socat "UNIX-LISTEN:$bridge,fork" TCP:127.0.0.1:3128 &
    bridge_pid=$!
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
    until (exec 3<>/dev/tcp/127.0.0.1/3128) 2>/dev/null; do sleep 0.05; done
    exec env $1=http://member:s3cret@127.0.0.1:$2 "$real_client"'
SCRIPT
    chmod +x "$client"
}
